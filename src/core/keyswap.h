// keyswap's core as one interface, for any front end: the three programs,
// and a page that runs the same code compiled to WebAssembly. It loads a
// dictionary pair, builds the search over it, translates a worksheet or a
// text, lists a worksheet's labels and gathers a worksheet's coverage
// figures. Inputs are bytes in memory or an open stream; outputs go to a
// sink the caller gives. Nothing here ends the process, writes to standard
// output or error, or reads process-wide state: every call returns a status.
//
// A typical front end:
//
//   LoadedDictionary loaded = load_dictionary_bytes(from_text, to_text);
//   if (!loaded.status.ok()) ...;
//   BuiltSearch built = build_search_over(*loaded.dictionary);
//   if (!built.status.ok()) ...;
//   std::string out;
//   Translation done = translate_worksheet(*built.search, Input{.bytes = sheet, .name = "a.wsf"},
//                                          append_to(out), TranslationRules{});
//   if (!done.status.ok()) show(done.status);  // `out` then holds part of it: discard it
//
// The dictionary must outlive its search, and the search every translation
// with it. A search is read-only once built: several threads may translate
// with one search at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_translation.h"
#include "dictionary/dictionary.h"
#include "fatal/run_failure.h"
#include "search/search_engine.h"
#include "search/translation_rules.h"

namespace keyswap {

// What a call did: ok, or the failure as keyswap reports it. A failure's
// `text` is the line keyswap writes to standard output ("File Read Error"),
// or empty where it writes the catalogue message `message` instead; its
// `subject` names the role and the file ("cannot read the input worksheet
// 'a.wsf'") and `reason` says why, as keyswap's line on standard error does.
struct Status {
  std::optional<RunFailure> failure;
  [[nodiscard]] bool ok() const { return !failure.has_value(); }
};

// The line keyswap writes to standard error for `failure`, without its
// "keyswap: " prefix: "SUBJECT: REASON", or the reason alone; empty for a
// failure that explains itself with its text alone.
std::string failure_line(const RunFailure& failure);

// An input: `bytes` in memory, or, when `stream` is given, an open stream
// read from its current position (a worksheet's stream must be able to
// seek to its start). `name` is what failures call it.
struct Input {
  std::string_view bytes;
  std::FILE* stream = nullptr;
  std::string_view name;
};

// Where output goes: called with the output's bytes, piece by piece, in
// order. Returns false when the bytes could not be taken, which fails the
// call with "File write Error".
using ByteSink = std::function<bool(std::string_view bytes)>;

// A sink that appends to `out`.
ByteSink append_to(std::string& out);

// A sink that drops everything, for a call made for its figures.
ByteSink discard_output();

// A dictionary pair loaded: its entries view the dictionary's own texts, so
// it is held where it was made.
struct LoadedDictionary {
  Status status;
  std::unique_ptr<Dictionary> dictionary;  // null on failure
};

// Loads a dictionary pair from the bytes of its two files, read as
// keyswap reads them (line ends CR LF or LF, 0x1A ends a file). A pair that
// starts as a worksheet does is refused as keyswap refuses it.
LoadedDictionary load_dictionary_bytes(std::string_view from, std::string_view to,
                                       std::string_view from_name = "from",
                                       std::string_view to_name = "to");

// Loads a dictionary pair from the files `from_name` and `to_name`.
LoadedDictionary load_dictionary_files(const char* from_name, const char* to_name);

// The search over a dictionary, owned: it releases itself.
struct SearchRelease {
  void operator()(SearchEngine* search) const;
};
using OwnedSearch = std::unique_ptr<SearchEngine, SearchRelease>;

struct BuiltSearch {
  Status status;
  OwnedSearch search;  // null on failure
};

// Builds the search over `dictionary`, which must outlive it.
BuiltSearch build_search_over(const Dictionary& dictionary);

// What a translation met, and its status. On failure the sink has been
// given part of the translation, for the caller to discard.
struct Translation {
  Status status;
  FileCounts counts;  // labels, labels changed, replacements, bytes in and out
};

// Translates a worksheet: every record copied byte for byte but the label
// texts, whose keywords are replaced. Its version is read from its bytes;
// a version-6 worksheet is refused, as keyswap refuses it.
Translation translate_worksheet(const SearchEngine& search, const Input& input,
                                const ByteSink& output, const TranslationRules& rules = {});

// Translates a text: every byte copied but the keywords replaced.
Translation translate_text(const SearchEngine& search, const Input& input, const ByteSink& output,
                           const TranslationRules& rules = {});

// Lists a worksheet's labels as keyswap's listing holds them: each label's
// text (converted to code page 850 for a version-4 worksheet) and two line
// ends, every line end CR LF.
Status list_worksheet_labels(const Input& input, const ByteSink& output);

// A label whose translated text passes what the worksheet's program shows
// of a label.
struct OverLimitLabel {
  std::uint64_t label = 0;   // counted from 0
  std::uint64_t record = 0;  // counted from 1, the first record of the file included
  bool has_cell = false;     // the record is long enough to name its cell
  std::uint16_t column = 0;  // counted from 0 (column A)
  std::uint16_t row = 0;     // counted from 0 (row 1)
  std::size_t length = 0;    // of the translated text
  std::size_t limit = 0;
};

// A worksheet's coverage figures under a dictionary.
struct Coverage {
  Status status;
  FileCounts counts;
  std::vector<OverLimitLabel> over_limit;
};

// Translates a worksheet without keeping its output and gathers its figures.
Coverage gather_coverage(const SearchEngine& search, const Input& input,
                         const TranslationRules& rules = {});

}  // namespace keyswap
