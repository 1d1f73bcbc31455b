// The keyword dictionary: two line-aligned text files read into a list of
// keyword pairs, longest keyword first, and the index that finds them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dictionary/keyword_index.h"
#include "dictionary/token_index.h"

namespace keyswap {

struct TextReader;

struct DictEntry {
  std::string from_word;  // the keyword, lowercased; an empty one never matches
  std::string to_word;    // the replacement exactly as written
  // True when the to dictionary had no line left for this keyword: it still
  // takes part in matching, but its occurrences are left as they stand.
  bool keeps_occurrence = false;
};

// The longest passing keyword noted at a start: its entry in
// Dictionary::entries, or NO_ENTRY. Entries run longest first, and the
// keywords noted at one start all differ in length, so the longer of two is
// the one with the smaller entry number; the length itself is the index's.
struct SubstitutionSlot {
  std::uint32_t entry = KeywordIndex::NO_ENTRY;
};

// How the bytes of a text are read while matching: the automaton's class of
// each byte, where that class's column of the complete table starts, and
// whether the byte belongs to a word.
struct MatchAlphabet {
  std::array<std::uint8_t, 256> byte_class{};
  std::array<std::uint32_t, 256> column{};
  std::array<bool, 256> in_word{};
  TokenAlphabet tokens;  // the same bytes as the token search reads them
};

// A keyword to be replaced, at `start` of the text, by its entry.
struct DecidedReplacement {
  std::size_t start = 0;
  std::uint32_t entry = 0;
};

// Working area of substitute_span: per start position (in a ring as long as
// the longest keyword allows) the keyword noted there, and a bit for each
// position that has one. The ring is sized when the index is built, to at
// most FIRST_RING_LIMIT slots; a longer one grows only when a text needs it,
// so a dictionary of very long keywords does not cost four bytes per
// keyword byte again for each working area.
struct SubstitutionScratch {
  static constexpr std::size_t FIRST_RING_LIMIT = 4096;
  std::vector<SubstitutionSlot> slots;
  std::vector<std::uint64_t> noted;
  MatchAlphabet plain;   // bytes as they are
  MatchAlphabet mapped;  // bytes read through `mapped_by`
  const std::array<unsigned char, 256>* mapped_by = nullptr;
  // Dictionary::to_text as `to_text_mapped_by` converts it, made once for
  // each map in a row, so that replacements inserted through a map are
  // copied whole rather than converted byte by byte each time.
  std::string mapped_to_text;
  const std::array<unsigned char, 256>* to_text_mapped_by = nullptr;
  // The replacements decided and not yet written out.
  std::array<DecidedReplacement, 128> decided{};
};

// Copies of replacements move whole blocks of this many bytes. Most of the
// text between two keywords fits one, so the loop of blocks mostly runs
// once and its end is predicted (2-4 % faster than blocks of 32 bytes on a
// text where one word in five is a keyword).
inline constexpr std::size_t COPY_BLOCK = 64;

// Where the replacement of an entry lies in Dictionary::to_text; the offset
// KEEPS_OCCURRENCE for an entry whose occurrences stay as they stand.
struct ToWordSpan {
  static constexpr std::size_t KEEPS_OCCURRENCE = static_cast<std::size_t>(-1);
  std::size_t offset = 0;
  std::size_t length = 0;
};

struct Dictionary {
  // Longest keyword first; keywords of equal length in dictionary-line order.
  std::vector<DictEntry> entries;
  // Every entry's to-word, one after another, then COPY_BLOCK bytes of
  // padding, and per entry where its own lies: a replacement reads a few
  // bytes of one small table and the text, not an entry and then the heap
  // block of its string, and it may read its to-word in whole blocks.
  std::string to_text;
  std::vector<ToWordSpan> to_spans;
  // The search over bytes or the one over tokens: only the one in use is
  // built (has_tokens tells which).
  KeywordIndex index;
  TokenIndex tokens;
  // One working area for each text translated at the same time.
  std::array<SubstitutionScratch, 2> scratch;
};

// The length of the longest keyword, and per entry its keyword's length, as
// the index in use holds them.
inline std::size_t longest_keyword(const Dictionary& dictionary) {
  return has_tokens(dictionary.tokens) ? dictionary.tokens.longest : dictionary.index.longest;
}
inline const std::uint32_t* keyword_lengths(const Dictionary& dictionary) {
  return has_tokens(dictionary.tokens) ? dictionary.tokens.entry_length.data()
                                       : dictionary.index.entry_length.data();
}

// Reads one entry: a from-line and the to-line of the same number. Returns
// false when the from dictionary has no further line. A read failure of
// either file ends the run with "File Read Error".
bool read_dict_entry(TextReader& from, TextReader& to, DictEntry& entry);

// Puts `entries`, given in dictionary-line order, into list order (longest
// keyword first, stable) and builds the index over them.
void build_dictionary(Dictionary& dictionary, std::vector<DictEntry> entries);

// Which search build_dictionary builds: the one measured to be faster for
// the keywords, or the one over bytes or the one over tokens whatever they
// are (for tests, which compare both with the straightforward search).
enum class SearchChoice { measured, bytes, tokens };

// Builds the search over the entries, already in list order, anew.
void choose_search(Dictionary& dictionary, SearchChoice choice);

// Reads both open dictionary streams into `dictionary` (which starts empty)
// and leaves the streams open. Lines of the to dictionary beyond the last
// from-line are never read. Allocation failures end the run with
// "Memory allocation failure.".
void load_dictionary(Dictionary& dictionary, std::FILE* from, std::FILE* to);

// The same, from readers that may have looked at the start of the files.
void load_dictionary(Dictionary& dictionary, TextReader& from, TextReader& to);

// Releases every entry and the index.
void free_dictionary(Dictionary& dictionary);

}  // namespace keyswap
