// Worksheet files: a flat stream of records (16-bit type, 16-bit length,
// body; see record_format.h), classified by the version word at offsets 4
// and 5, ended by a record of type 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "search/translation_rules.h"
#include "worksheet/record_format.h"

namespace keyswap {

struct SearchEngine;
struct SearchScratch;
struct Replacement;
struct WorksheetWork;

// What a worksheet's version word says it is.
enum class WorksheetKind : std::uint8_t { version_4, version_16, version_6, other };

struct WorksheetSettings {
  std::uint16_t label_record_type = LABEL_RECORD_TYPE_V4;
  // Label texts are stored in the worksheet's own character set and read
  // through code page 850 (version 4), or stored as they are read.
  bool convert_charset = true;
  // The longest label text the worksheet's own program shows and edits;
  // longer ones are written all the same and said (label_over_limit).
  std::uint16_t max_label_length = 239;
};

// The settings a worksheet of `kind` runs with (not meaningful for
// WorksheetKind::version_6, which is refused).
WorksheetSettings settings_for_kind(WorksheetKind kind);

// Reads the first six bytes of `in` and classifies the worksheet. Never
// fails; a stream too short to hold the version word is WorksheetKind::other.
WorksheetKind detect_worksheet_kind(std::FILE* in);

// Behind the bytes a walk's block can hold: a 64-byte load from any byte the
// walk holds stays within the block.
inline constexpr std::size_t WALK_BLOCK_SLACK = 64;

// Where the records of a walk go: the bytes of the translated worksheet,
// gathered and written to `out` in large pieces. The walk hands it the runs
// of records that are not labels, one copy each; whoever translates the
// labels appends each label record it writes.
struct WorksheetOutput {
  std::FILE* out = nullptr;
  std::string_view name;  // the output as named, for a failed write
  std::string bytes;      // gathered and not yet written
};

// Writes what `output` has gathered and empties it; a failed write raises
// "File write Error".
void write_gathered(WorksheetOutput& output);

// A walk over a worksheet's records, from byte 0 to the end record: the
// source of a translation. The input is read in large blocks and records
// are found in memory: runs of records that are not labels go to the
// walk's output with one copy each, and label bodies are handed out where
// they lie in the block. Nothing is read, written or allocated per record.
struct RecordWalk {
  std::FILE* in = nullptr;
  std::string_view name;              // the worksheet as named on the command line
  WorksheetSettings settings;         // the worksheet's own, from its kind
  WorksheetOutput* output = nullptr;  // null: a walk that only reads drops the records
  std::string block;                  // input bytes; capacity fixed for the walk, and
                                      // WALK_BLOCK_SLACK bytes behind it never filled
  std::size_t capacity = 0;           // input bytes `block` holds at most
  std::size_t position = 0;           // first byte of `block` not walked yet
  std::size_t filled = 0;             // bytes of `block` that hold input
  std::uint64_t block_offset = 0;     // file offset of block[0]
  bool input_ended = false;
  // The file begins with the record a worksheet begins with (type 0, two
  // body bytes): a cut-short file is then a worksheet cut short, not a text.
  bool starts_like_worksheet = false;
  std::uint64_t labels_seen = 0;  // label records walked past or taken
};

// A start_walk size hint for an input whose size is not known.
inline constexpr std::uint64_t UNKNOWN_SIZE = UINT64_MAX;

// A walk's block and its output's buffer, handed from one walk to the next so that a
// thread walking many worksheets allocates and clears them once: a block
// handed on keeps the last walk's bytes, and nothing a walk decides depends
// on bytes past those it has read in (wide loads that reach there are
// bounded by the records' ends); an output handed on is emptied.
struct WalkBuffers {
  std::string block;
  std::string output;
};

// Rewinds `in` (detection has read past its first record's header) and
// makes the walk's buffers and those of `output` (which outlives the walk;
// null for none), no larger than an input of `size_hint` bytes needs (any
// input is walked right whatever the hint). An input that cannot
// be rewound raises "File Read Error", running out of memory
// "Out of memory".
RecordWalk start_walk(std::FILE* in, std::string_view name, WorksheetOutput* output,
                      const WorksheetSettings& settings, std::uint64_t size_hint = UNKNOWN_SIZE,
                      WalkBuffers kept = {});

// Walks to the next label record: every other record goes to the output
// byte for byte. Returns true with `body` the label's body, valid until the
// next call, or false once the end record is copied and every byte of the
// output written. Failures are raised (run_failure.h): "File Read Error" for an input that
// ends before its end record (one line on standard error says where),
// "File write Error".
bool next_label_record(RecordWalk& walk, std::string_view& body);

// Where a label record lies in a walk's block: the offset of its header and
// the length of its body.
struct LabelSpot {
  std::uint32_t at = 0;
  std::uint32_t length = 0;
};

// Walks on past the label records that follow in the block already read,
// with the records between them, and appends where each lies to `spots`; it stops at a record that
// does not lie whole in the block, at the end record, or once `spots` holds `max_labels` or the
// bodies taken hold `max_bytes`. The records after the last label taken are left to the walk. It
// neither reads nor writes.
void take_labels_in_block(RecordWalk& walk, std::vector<LabelSpot>& spots, std::size_t max_labels,
                          std::size_t max_bytes);

// Appends to `out` the label record whose body is `body`, of a worksheet
// with the settings `settings`, with its text translated under `rules`
// (header and body). A body that would pass the largest record length
// raises "Label too long" as soon as it would. Each replacement made is
// appended to `replacements` when given.
void append_rewritten_label(std::string_view body, const WorksheetSettings& settings,
                            const SearchEngine& search, SearchScratch& scratch, std::string& out,
                            std::vector<Replacement>* replacements,
                            const TranslationRules& rules = TranslationRules{});

// What a translation of a worksheet's labels met.
struct LabelCounts {
  std::uint64_t seen = 0;     // label records
  std::uint64_t changed = 0;  // labels in which a keyword was replaced
  std::uint64_t replacements = 0;
  // Labels whose translated text is longer than the worksheet allows
  // (label_over_limit), and the ordinal of the first (counted from 0 among
  // the label records), for finding its record and cell.
  std::uint64_t over_limit = 0;
  std::uint64_t first_over_limit = 0;
};

// How one worksheet is translated: its settings, a size hint for the walk's
// buffers (start_walk), the scratch of the caller's searches and the rules
// its labels are translated under.
struct LabelRun {
  WorksheetSettings settings;
  std::uint64_t size_hint = UNKNOWN_SIZE;
  SearchScratch* scratch = nullptr;  // null: one of the run's own
  TranslationRules rules{};
  // The working memory kept from one worksheet to the next by a caller that
  // translates many with one search (label_batch.h); null: the run's own.
  WorksheetWork* work = nullptr;
};

// Rewinds `in` and walks it to its end record, copying every record to
// `out` and writing each label record anew with its text translated, as
// `run` says. `name` is the worksheet's name for diagnostics.
LabelCounts translate_labels(std::FILE* in, std::string_view name, std::FILE* out,
                             std::string_view out_name, const SearchEngine& search,
                             const LabelRun& run);

// Walks the worksheet `in` (named `name`, of `settings`) and writes every
// label text, followed by two line ends, to `listing`, named
// `listing_name`: the listing run's output. A failure ends the walk as
// fatal_error does.
void write_label_listing(std::FILE* in, std::string_view name, const WorksheetSettings& settings,
                         std::FILE* listing, std::string_view listing_name);

// Writes `text` and two line ends to the listing, each LF stored as CR LF
// (those inside the text too). A failed write raises "File write Error".
void write_label_line(std::FILE* listing, std::string_view text);

// `name` with its extension replaced by `extension` (which includes its
// dot), or with `extension` appended when the last component has none.
// Components are separated by `\`, `/` or a drive's `:`.
std::string name_with_extension(std::string_view name, std::string_view extension);

}  // namespace keyswap
