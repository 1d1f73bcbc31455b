// What a translator hands back: units of a source text and its
// translation, read from a PO file or an XLIFF document, and what an
// extract writes into them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary_tool/term_pairs.h"
#include "dictionary_tool/untranslated_words.h"

namespace keyswap {

struct TranslationUnit {
  std::string source;
  std::string target;  // empty: not translated
  bool fuzzy = false;  // marked as needing a translator's review
  TermPlace place;     // of the unit's source
};

struct TranslationFile {
  std::vector<TranslationUnit> units;
  TermPlace fault_place;
  std::string fault;  // empty when the file was read whole
};

// The languages an extract names: the dictionaries' from and to.
struct ExtractLanguages {
  std::string from = "en";
  std::string to = "de";
};

// A comment line of an extracted word's context: "FILE, cell B7: TEXT".
std::string context_line(const WordContext& context);

// "1 time", "12 times".
std::string times_text(std::uint64_t count);

}  // namespace keyswap
