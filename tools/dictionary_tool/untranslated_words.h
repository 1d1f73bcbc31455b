// The words coverage finds untranslated, gathered for a translator: each
// word once, with how often it stands in the texts and, as its context,
// the first few labels (or text lines) it stands in, shown in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary_tool/coverage.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "search/translation_rules.h"

namespace keyswap {

// Contexts kept per word.
inline constexpr std::size_t CONTEXTS_PER_WORD = 3;

// A context's text is cut after this many bytes of its file, "..." after
// it: a text file's line may be of any length.
inline constexpr std::size_t LONGEST_CONTEXT = 240;

struct WordContext {
  std::string file;   // as given, without the "-" of a text file
  std::string place;  // "cell B7", "record 12" or "line 3"
  std::string text;   // UTF-8, control bytes escaped as \xHH
};

struct UntranslatedWord {
  std::string word;  // as coverage counts it: small, UTF-8
  std::uint64_t count = 0;
  std::vector<WordContext> contexts;
};

struct UntranslatedWords {
  std::vector<UntranslatedWord> words;  // the most frequent first, equal counts by their bytes
  std::vector<std::string> faults;      // "NAME: reason" for inputs that could not be walked
};

// Walks each input (as coverage names them) under `rules`, the words read
// as coverage reads them.
UntranslatedWords untranslated_words(NumberedDictionary& numbered,
                                     const std::vector<std::string>& inputs,
                                     const TranslationRules& rules, CoveragePages pages);

}  // namespace keyswap
