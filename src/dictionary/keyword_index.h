// An Aho-Corasick automaton over the lowercased keywords, as a complete
// table of transitions: one lookup per text byte, whatever the number of
// keywords. Bytes are folded to ASCII lower case and then to a small set of
// classes (the distinct bytes the keywords use, plus one for all others), so
// a row of the table is only as wide as the keywords' alphabet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace keyswap {

struct KeywordIndex {
  // A transition value is a state number with OUTPUT_FLAG set when at least
  // one keyword ends in the target state.
  static constexpr std::uint32_t OUTPUT_FLAG = 0x80000000U;
  static constexpr std::uint32_t NO_ENTRY = 0xFFFFFFFFU;

  std::array<std::uint8_t, 256> byte_class{};  // 0: no keyword uses the byte
  std::uint32_t class_count = 1;
  std::vector<std::uint32_t> transitions;  // state * class_count + class
  // Per state: the keyword ending exactly here (its entry, or NO_ENTRY), its
  // length, and the next state down the failure chain where one ends.
  std::vector<std::uint32_t> entry;
  std::vector<std::uint32_t> depth;
  std::vector<std::uint32_t> next_output;  // 0: none
  std::size_t longest = 0;  // length of the longest keyword
};

// Builds the automaton over `keywords` (already lowercased). Empty keywords
// are left out; of equal keywords the first one given keeps its entry
// number, which is its position in `keywords`.
KeywordIndex build_keyword_index(const std::vector<std::string_view>& keywords);

inline std::uint32_t keyword_step(const KeywordIndex& index, std::uint32_t state,
                                  unsigned char byte) {
  return index.transitions[static_cast<std::size_t>(state & ~KeywordIndex::OUTPUT_FLAG) *
                               index.class_count +
                           index.byte_class[byte]];
}

}  // namespace keyswap
