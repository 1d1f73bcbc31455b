// The keyword dictionary: two line-aligned text files read into a list of
// keyword pairs, longest keyword first, with their replacements laid out
// for copying. The search over them is built from it (search/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fatal/run_failure.h"

namespace keyswap {

struct TextReader;

// A keyword pair as one is read or made: its own copies of both texts.
struct KeywordPair {
  std::string from_word;  // the keyword, lowercased; an empty one never matches
  std::string to_word;    // the replacement exactly as written
  // True when the to dictionary had no line left for this keyword: it still
  // takes part in matching, but its occurrences are left as they stand.
  bool keeps_occurrence = false;
};

// A keyword pair as the dictionary holds it: views into the dictionary's
// own texts, so that an entry costs no allocation of its own.
struct DictEntry {
  std::string_view from_word;  // in Dictionary::from_text
  std::string_view to_word;    // in Dictionary::to_text; empty where it keeps occurrences
  bool keeps_occurrence = false;
};

// Copies of replacements move whole blocks of this many bytes. Most of the
// text between two keywords fits one, so the loop of blocks mostly runs
// once and its end is predicted.
inline constexpr std::size_t COPY_BLOCK = 64;

// Where the replacement of an entry lies in Dictionary::to_text; the offset
// KEEPS_OCCURRENCE for an entry whose occurrences stay as they stand. Eight
// bytes an entry: a dictionary's texts are each held to less than 4 GiB.
struct ToWordSpan {
  static constexpr std::uint32_t KEEPS_OCCURRENCE = UINT32_MAX;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// The most bytes either of a dictionary's texts holds, padding included;
// a dictionary beyond it does not fit, as one beyond the memory does not.
inline constexpr std::size_t LONGEST_DICTIONARY_TEXT = ToWordSpan::KEEPS_OCCURRENCE - 1;

// Entries view the dictionary's own texts, so a dictionary stays where it
// was made: it is neither copied nor moved.
struct Dictionary {
  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  ~Dictionary() = default;

  // Longest keyword first; keywords of equal length in dictionary-line order.
  std::vector<DictEntry> entries;
  // Every keyword, lowercased, one after another.
  std::string from_text;
  // Every entry's to-word, one after another, then COPY_BLOCK bytes of
  // padding, and per entry where its own lies: a replacement reads a few
  // bytes of one small table and the text, not an entry and then the heap
  // block of its string, and it may read its to-word in whole blocks.
  std::string to_text;
  std::vector<ToWordSpan> to_spans;
};

// Reads one entry: a from-line and the to-line of the same number. Returns
// false when the from dictionary has no further line. A read failure of
// either file raises "File Read Error".
bool read_dict_entry(TextReader& from, TextReader& to, KeywordPair& entry);

// Puts `entries`, given in dictionary-line order, into list order (longest
// keyword first, stable) and lays out their replacements.
void build_dictionary(Dictionary& dictionary, const std::vector<KeywordPair>& entries);

// Reads both open dictionary streams into `dictionary` (which starts empty)
// and leaves the streams open. Lines of the to dictionary beyond the last
// from-line are never read. Returns the failure, if any: "File Read Error"
// for a read that fails, "Memory allocation failure." for a dictionary
// that does not fit in memory.
std::optional<RunFailure> load_dictionary(Dictionary& dictionary, std::FILE* from, std::FILE* to);

// The same, from readers that may have looked at the start of the files.
std::optional<RunFailure> load_dictionary(Dictionary& dictionary, TextReader& from, TextReader& to);

// Releases every entry.
void free_dictionary(Dictionary& dictionary);

}  // namespace keyswap
