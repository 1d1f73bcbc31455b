// An Aho-Corasick automaton over the lowercased keywords: it reads a text
// once, a byte at a time, and reports at each position every keyword that
// ends there, whatever the number of keywords.
//
// Bytes are folded to ASCII lower case and then to a small set of classes
// (the distinct bytes the keywords use, plus one for all others). The trie
// is kept with sibling lists and failure links, which costs memory in
// proportion to the keywords alone; when the keywords' alphabet and size
// allow, a complete table of transitions is built on top of it, so that each
// text byte costs a single lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace keyswap {

struct KeywordIndex {
  static constexpr std::uint32_t NO_ENTRY = 0xFFFFFFFFU;
  static constexpr std::uint32_t NO_STATE = 0;  // the root is never a child
  // A table transition is a state number with OUTPUT_FLAG set when at least
  // one keyword ends in the target state.
  static constexpr std::uint32_t OUTPUT_FLAG = 0x80000000U;
  // Largest complete table built, in cells (four bytes each).
  static constexpr std::size_t MAX_TABLE_CELLS = std::size_t{1} << 25;

  std::array<std::uint8_t, 256> byte_class{};  // 0: no keyword uses the byte
  std::uint32_t class_count = 1;

  // The trie, one element per state; state 0 is the root.
  std::vector<std::uint32_t> first_child;
  std::vector<std::uint32_t> next_sibling;
  std::vector<std::uint8_t> edge_class;  // class of the edge into the state
  std::vector<std::uint32_t> failure;
  std::vector<std::uint32_t> root_child;  // per class: the root's child or NO_STATE

  // Per state: the keyword ending exactly here (its entry, or NO_ENTRY), its
  // length, and the next state down the failure chain where one ends.
  std::vector<std::uint32_t> entry;
  std::vector<std::uint32_t> depth;
  std::vector<std::uint32_t> next_output;  // NO_STATE: none
  std::vector<std::uint8_t> has_output;    // entry or next_output set

  // The complete table (state * class_count + class), or empty.
  std::vector<std::uint32_t> table;

  std::size_t longest = 0;  // length of the longest keyword
};

// Builds the automaton over `keywords` (already lowercased). Empty keywords
// are left out; of equal keywords the first one given keeps its entry
// number, which is its position in `keywords`.
KeywordIndex build_keyword_index(const std::vector<std::string_view>& keywords);

// One step through the complete table; the result may carry OUTPUT_FLAG.
inline std::uint32_t table_step(const KeywordIndex& index, std::uint32_t state,
                                unsigned char byte) {
  return index
      .table[static_cast<std::size_t>(state & ~KeywordIndex::OUTPUT_FLAG) * index.class_count +
             index.byte_class[byte]];
}

// One step through the trie and its failure links (never OUTPUT_FLAG).
std::uint32_t trie_step_class(const KeywordIndex& index, std::uint32_t state, std::uint8_t cls);

inline std::uint32_t trie_step(const KeywordIndex& index, std::uint32_t state, unsigned char byte) {
  return trie_step_class(index, state, index.byte_class[byte]);
}

}  // namespace keyswap
