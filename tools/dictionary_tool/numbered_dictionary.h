// The dictionary exactly as keyswap loads it, plus the from-dictionary line
// of each entry, so that reports can name keywords by their line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary.h"
#include "search/search_engine.h"

namespace keyswap {

struct NumberedDictionary {
  Dictionary dictionary;
  SearchEngine search;  // over `dictionary`
  // Per entry of dictionary.entries (list order): its line, counted from 1.
  std::vector<std::size_t> line_of_entry;
  // Per from-dictionary line (counted from 0), its keyword as the file
  // writes it, case and all; empty when it was not asked for.
  std::vector<std::string> written_keywords;
};

// The keyword of `entry` as its dictionary writes it, or the lowercased
// one the search matches when the written ones were not read.
std::string_view keyword_as_written(const NumberedDictionary& numbered, std::size_t entry);

// Reads both dictionaries with read_dict_entry and builds the dictionary
// with build_dictionary and its search, as keyswap does. Both files must have
// passed open_dictionary_source. With `from_again`, a second stream over
// the from dictionary from its start, its keywords are also kept as
// written, for reports.
void load_numbered_dictionary(NumberedDictionary& numbered, std::FILE* from, std::FILE* to,
                              std::FILE* from_again = nullptr);

}  // namespace keyswap
