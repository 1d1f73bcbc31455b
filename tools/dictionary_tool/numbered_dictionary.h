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

// Why the bytes of a dictionary file cannot serve as one, or empty when
// they can: they start with two NUL bytes, as a worksheet does, which
// keyswap refuses in the same words; or most of their first bytes are
// control bytes, which makes a binary file.
std::string dictionary_bytes_fault(std::string& bytes);

// Reads the dictionary `name` whole into `bytes` (a pipe or device will do)
// and says why it cannot serve as one, as read_whole_file and
// dictionary_bytes_fault do, or empty when it can.
std::string read_dictionary_file(const char* name, std::string& bytes);

// Reads both dictionaries with read_dict_entry and builds the dictionary
// with build_dictionary and its search, as keyswap does. Both files must have
// passed dictionary_bytes_fault.
void load_numbered_dictionary(NumberedDictionary& numbered, std::FILE* from, std::FILE* to);

}  // namespace keyswap
