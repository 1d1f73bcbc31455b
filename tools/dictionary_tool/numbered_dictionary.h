// The dictionary exactly as keyswap loads it, plus the from-dictionary line
// of each entry, so that reports can name keywords by their line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "search/search_engine.h"

namespace keyswap {

struct NumberedDictionary {
  Dictionary dictionary;
  SearchEngine search;  // over `dictionary`
  // Per entry of dictionary.entries (list order): its line, counted from 1.
  std::vector<std::size_t> line_of_entry;
};

// Reads both dictionaries with read_dict_entry and builds the dictionary
// with build_dictionary and its search, as keyswap does. Both files must have
// passed open_dictionary_source.
void load_numbered_dictionary(NumberedDictionary& numbered, std::FILE* from, std::FILE* to);

}  // namespace keyswap
