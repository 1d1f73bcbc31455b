// Term pairs read from a glossary or a translation file (UTF-8, each with
// the place it was read from) and what becomes of them in the
// dictionaries: each term checked for what a dictionary line cannot hold
// and converted to the dictionaries' code page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/code_page.h"

namespace keyswap {

struct TermPlace {
  std::size_t line = 1;
  std::size_t column = 1;
};

struct TermPair {
  std::string from;
  std::string to;
  TermPlace place;
};

// A note or a fault tied to a place in the file read.
struct PlacedMessage {
  TermPlace place;
  std::string text;
};

// Converts one UTF-8 term to `page` and appends it to `out`, a LF after
// it; the reason it cannot be a dictionary line, if it cannot.
std::optional<std::string> add_dictionary_term(std::string_view term, CodePage page,
                                               std::string& out);

struct DictionaryTexts {
  std::string from;  // each line ended by LF
  std::string to;
  std::vector<PlacedMessage> faults;  // when there is one, nothing is to be written
};

// Both dictionaries' text for `pairs`, in their order.
DictionaryTexts dictionary_texts(const std::vector<TermPair>& pairs, CodePage page);

}  // namespace keyswap
