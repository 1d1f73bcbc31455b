// The checks of `keyswap-dict check`: what in a pair of dictionary files
// makes a translation go wrong without a word, found line by line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"

namespace keyswap {

// The lines of one dictionary file exactly as keyswap reads them, and what
// the reader hides: where a byte 0x1A cut the file short.
struct DictionaryLines {
  std::vector<std::string> lines;  // without line ends; NUL bytes kept
  // The line holding a byte 0x1A after which the file has more bytes (the
  // reader stops there), or 0 for none.
  std::size_t cut_at_line = 0;
  std::size_t lines_after_cut = 0;  // line ends after the 0x1A
};

// Reads every line of `file` with keyswap's text reader, then looks at the
// raw bytes for a 0x1A. False when a read fails.
bool read_dictionary_lines(std::FILE* file, DictionaryLines& lines);

enum class DictionaryRole { from, to };

// The character set the dictionary is meant for: unknown, or PC code page
// 850 (for version-4 worksheets, whose labels are matched in it).
enum class DictionaryCharset { unknown, pc850 };

struct Finding {
  DictionaryRole file = DictionaryRole::from;
  std::size_t line = 0;  // counted from 1
  bool error = false;    // error: the entry cannot work as written
  std::string text;
};

// Findings within the lines of one file: a byte order mark, a lone CR, a
// NUL, a 0x1A with more text behind it, blanks at either end, and bytes
// 0x80-0xFF that do not suit `charset`.
std::vector<Finding> check_lines(DictionaryRole role, const DictionaryLines& lines,
                                 DictionaryCharset charset);

// Findings between the two files: line counts that differ, empty and
// duplicate keywords, and identical pairs. `entries` are the entries as
// read_dict_entry reads them, in dictionary-line order.
std::vector<Finding> check_pairs(const DictionaryLines& from, const DictionaryLines& to,
                                 const std::vector<DictEntry>& entries);

// Sorts findings by file (the from dictionary first) and line, keeping the
// order of findings on one line.
void sort_findings(std::vector<Finding>& findings);

// `bytes` in single quotes, with bytes outside printable ASCII as \xHH.
std::string quoted(std::string_view bytes);

}  // namespace keyswap
