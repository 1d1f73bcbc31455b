// Worksheet files: a flat stream of records (16-bit type, 16-bit length,
// body), classified by the version word at offsets 4 and 5, ended by a
// record of type 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace keyswap {

struct Dictionary;
struct Replacement;

enum WorksheetKind {
  KIND_VERSION_4 = 0,
  KIND_VERSION_16 = 1,
  KIND_VERSION_6 = 2,
  KIND_OTHER = 4,
};

inline constexpr std::uint16_t END_RECORD_TYPE = 1;
inline constexpr std::size_t LABEL_TEXT_OFFSET = 5;
inline constexpr std::size_t RECORD_BUFFER_SIZE = 515;
inline constexpr std::size_t COPY_CHUNK_SIZE = 500;
inline constexpr std::size_t MAX_RECORD_LENGTH = 0xFFFF;

struct RecordHeader {
  std::uint16_t type = 0;
  std::uint16_t length = 0;
};

struct WorksheetSettings {
  std::uint16_t label_record_type = 15;
  std::uint16_t convert_charset = 1;
  std::uint16_t max_label_length = 239;  // held per kind; nothing consults it
};

// The run settings, written once by the worksheet run after detection.
extern WorksheetSettings worksheet_settings;

// The settings a worksheet of `kind` runs with (not meaningful for
// KIND_VERSION_6, which is refused).
WorksheetSettings settings_for_kind(WorksheetKind kind);

// Reads the first six bytes of `in` and classifies the worksheet. Never
// fails; a stream too short to hold the version word is KIND_OTHER.
WorksheetKind detect_worksheet_kind(std::FILE* in);

// Holds one label body, up to the largest record length, for a whole walk,
// and carries the bodies of other records through in chunks.
struct RecordBuffer {
  std::string bytes;       // MAX_RECORD_LENGTH bytes, allocated once
  std::size_t length = 0;  // body length of the label just read
};

// A buffer for a whole walk; running out of memory ends the run with
// "Out of memory".
RecordBuffer make_record_buffer();

// Walks from the start of a record to the next label record: every other
// record goes to `out` byte for byte (or is dropped when `out` is null).
// Returns 1 with the label body in `buffer`, or 0 after the end record.
// Failures end the run ("File Read Error", "File write Error").
int next_label_record(std::FILE* in, std::FILE* out, RecordBuffer& buffer);

// The translation run: creates the output, loads the dictionary, rewrites
// every label record and copies every other record. Reports its own open
// failures ("\n" and MSG_NO_FILE) and returns false after them; true once
// the translation is complete and every file is closed. An output that is
// the worksheet itself or one of the dictionaries is refused the same way,
// before anything is opened or truncated.
bool translate_worksheet(FilePtr in, const char* out_name, const char* from_name,
                         const char* to_name);

// Builds into `record` (header and body) the label record held in `buffer`
// with its text translated; `record` keeps its capacity from one label to the
// next, so a walk allocates only when a label outgrows every earlier one. A
// body that would pass the largest record length ends the run with "Label
// too long" as soon as it would. Each replacement made is appended to
// `replacements` when given.
void rewrite_label(const RecordBuffer& buffer, Dictionary& dictionary, std::string& record,
                   std::vector<Replacement>* replacements = nullptr);

// Rewinds `in` and walks it to its end record, copying every record to
// `out` and writing each label record anew with its text translated.
void translate_labels(std::FILE* in, std::FILE* out, Dictionary& dictionary);

// The listing run: writes every label text, followed by two line ends, to
// the worksheet's name with the extension ".lst". Returns once the listing
// is complete and closed; every failure ends the run with status 1, and a
// listing name that is the worksheet itself is refused before it is opened.
void list_labels(FilePtr in, const char* worksheet_name);

// Writes `text` and two line ends to the listing, each LF stored as CR LF
// (those inside the text too). A failed write ends the run.
void write_label_line(std::FILE* listing, std::string_view text);

// `name` with its extension replaced by `extension` (which includes its
// dot), or with `extension` appended when the last component has none.
// Components are separated by `\`, `/` or a drive's `:`.
std::string name_with_extension(std::string_view name, std::string_view extension);

}  // namespace keyswap
