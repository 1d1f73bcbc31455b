// `keyswap-dict roundtrip`: each label (or line) translated there and back,
// FROM to TO and TO to FROM, in memory and under the same rules, and every
// one that does not come back as it was listed with its cell, the original,
// the translation and the way back. A dictionary that maps two keywords to
// one replacement, or whose replacement is itself a keyword, shows here on
// the very labels it would spoil.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/shown_text.h"
#include "search/translation_rules.h"

namespace keyswap {

struct RoundtripRun {
  const NumberedDictionary* forward = nullptr;   // FROM to TO
  const NumberedDictionary* backward = nullptr;  // TO to FROM
  TranslationRules rules{};
  bool tsv = false;  // a header line, then one tab-separated row per text
  // When set, texts are shown decoded for the reader (shown_text), a
  // version-4 worksheet's through `worksheet`, others' through `text`.
  const ShownText* text = nullptr;
  const ShownText* worksheet = nullptr;
  // When set, file names are shown through it in the listing for a
  // person; a table's rows escape them as its fields do.
  const ShownText* names = nullptr;
};

struct RoundtripCounts {
  std::uint64_t labels = 0;  // walked, in worksheets
  std::uint64_t lines = 0;   // walked, in text files
  std::uint64_t lost = 0;    // those that do not come back
  bool file_failed = false;  // an input could not be walked; said on standard error
};

// Whether a text came back: byte for byte when case is kept, and otherwise
// but for the case of ASCII letters, which a translation that does not
// keep case cannot bring back.
bool came_back(std::string_view original, std::string_view way_back, bool keep_case);

// Walks each input (a worksheet, or "-NAME" for the text file NAME) and
// writes to `out` every text that does not come back, then, unless
// `run.tsv`, a line counting them.
RoundtripCounts write_roundtrip(std::FILE* out, const RoundtripRun& run,
                                const std::vector<std::string>& inputs);

}  // namespace keyswap
