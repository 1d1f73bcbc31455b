// One file translated, input stream to output stream, as a call that
// returns what happened instead of ending the process: the sequence that
// keyswap's runs and keyswap-batch's jobs share. It reads no process-wide
// setting and changes none, so several threads may each translate a file
// at once with one engine, each with its own scratch.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "fatal/run_failure.h"
#include "search/search_engine.h"
#include "search/translation_rules.h"
#include "worksheet/worksheet.h"

namespace keyswap {

enum class TranslationKind { text, worksheet };

struct FileCounts {
  std::uint64_t labels = 0;          // label records seen
  std::uint64_t labels_changed = 0;  // labels in which a keyword was replaced
  std::uint64_t replacements = 0;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;   // written to the output stream
  std::uint64_t over_limit = 0;  // labels longer than the worksheet allows
};

struct FileTranslation {
  std::optional<RunFailure> failure;  // none: the output stream holds it all
  FileCounts counts;
  // With labels over the limit: the notice that says so, as keyswap and
  // keyswap-batch write it after the file's name.
  std::string over_limit_notice;
};

// One file's translation: what it is, its settings (a worksheet's, from its
// own kind), and the streams.
struct FileJob {
  TranslationKind kind = TranslationKind::worksheet;
  WorksheetSettings settings;
  std::FILE* in = nullptr;  // opened, positioned anywhere (a worksheet is rewound)
  std::string_view in_name;
  std::FILE* out = nullptr;
  std::string_view out_name;
  std::uint64_t size_hint = UNKNOWN_SIZE;  // the input's size where known
  TranslationRules rules{};                // keyswap's own runs: none
  // A worksheet's working memory kept by a caller that translates many;
  // null: the translation's own.
  WorksheetWork* worksheet_work = nullptr;
};

// Translates the job's input into its output with `search` and the caller's
// `scratch`. Every failure that would end keyswap's run (cut short, not a
// worksheet, a label too long, a read or write error, out of memory) comes
// back as the failure it would report; the output stream then holds part of
// the translation, for the caller to discard. The output is not flushed.
FileTranslation translate_stream(const FileJob& job, const SearchEngine& search,
                                 SearchScratch& scratch);

// The size of the open file `file`, or UNKNOWN_SIZE where it has none.
std::uint64_t file_size_hint(std::FILE* file);

}  // namespace keyswap
