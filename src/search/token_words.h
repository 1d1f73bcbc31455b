// What building the search over tokens and reading a text with it share:
// the hashes of words, and one step of the automaton.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "search/token_automaton.h"

namespace keyswap::token_detail {

inline constexpr std::uint64_t MIX_A = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t MIX_B = 0xC2B2AE3D27D4EB4FULL;
inline constexpr std::uint64_t MIX_C = 0xBF58476D1CE4E5B9ULL;

inline std::uint64_t finish_hash(std::uint64_t x) {
  x *= MIX_C;
  return x ^ (x >> 32);
}

// The hash of a word of at most SHORT_WORD bytes, given as its two halves.
// No word holds a zero byte, so the halves tell the length already; two
// independent products keep the chain from the bytes to the slot short.
inline std::uint64_t short_hash(std::uint64_t low, std::uint64_t high) {
  const std::uint64_t x = (low * MIX_A) ^ (high * MIX_B);
  return x ^ (x >> 29);
}

// The print of a word in the table of words that begin keywords: the top
// 16 bits of its hash, odd so that it is never that of an empty slot.
inline std::uint16_t root_print(std::uint64_t hash) {
  return static_cast<std::uint16_t>((hash >> 48) | 1U);
}

// The sieve of the words that begin keywords: a cell per pair of a word's
// first two bytes (for a word of one byte, the byte after it, whatever it
// is: such a word is marked in every cell of its row), each byte taken by
// its low five bits, so that a letter and its capital share a cell (digits
// share theirs with letters), and in each cell a bit per length up to
// SHORT_WORD, every longer length passed. A word it stops begins no
// keyword; one it passes may still begin none.
inline constexpr std::size_t SIEVE_CELLS = std::size_t{32} * 32;
inline constexpr unsigned SIEVE_LONGEST = 31;
inline constexpr std::uint32_t SIEVE_LONG_WORDS = ~std::uint32_t{0}
                                                  << (TokenAutomaton::SHORT_WORD + 1);

inline std::size_t sieve_cell(unsigned first, unsigned second) {
  return ((first & 31U) << 5) | (second & 31U);
}

// The same cell from the two bytes as one number, the first byte in the low
// eight bits (one load of both): one multiply moves its five bits above the
// second's.
inline std::size_t sieve_cell_of_pair(std::uint16_t pair) {
  const std::uint32_t both = pair & 0x1F1FU;
  return ((both * 0x2001U) >> 8) & 0x3FFU;
}

// The filter of the words that begin keywords: a bit for the key of each,
// its first four bytes folded (zero after its end, none for a word longer
// than SHORT_WORD) and its length (FILTER_LONGEST for any longer), at the
// top bits of the key's mix. A word whose bit is clear begins no keyword;
// one whose bit is set may still begin none. It serves up to
// FILTER_MOST_WORDS words, at FILTER_BITS_A_WORD bits each.
inline constexpr unsigned FILTER_LONGEST = 32;
inline constexpr std::size_t FILTER_MOST_WORDS = std::size_t{1} << 14;
inline constexpr std::size_t FILTER_BITS_A_WORD = 32;

// FF for each byte of a word of `length` (up to FILTER_LONGEST) that its
// key holds.
inline constexpr std::array<std::uint32_t, FILTER_LONGEST + 1> FILTER_KEEP = [] {
  std::array<std::uint32_t, FILTER_LONGEST + 1> keep{};
  for (unsigned length = 1; length <= TokenAutomaton::SHORT_WORD; ++length) {
    keep[length] = length >= 4 ? 0xFFFFFFFFU : (std::uint32_t{1} << (8 * length)) - 1;
  }
  return keep;
}();

// The mix of a word's key, given its first four bytes as they stand (the
// first in the low eight bits) and its length.
inline std::uint64_t filter_mix(std::uint32_t first_four, unsigned length) {
  const unsigned kept = std::min(length, FILTER_LONGEST);
  const std::uint32_t head = (first_four | 0x20202020U) & FILTER_KEEP[kept];
  return ((std::uint64_t{kept} << 32) | head) * MIX_A;
}

// The hash of a longer word, over its folded bytes eight at a time: `chunk`
// gives the eight from a position on, zero beyond the word's end.
template <typename Chunk>
std::uint64_t long_hash(std::size_t length, Chunk chunk) {
  std::uint64_t x = length;
  for (std::size_t from = 0; from < length; from += 8) x = std::rotl((x ^ chunk(from)) * MIX_A, 27);
  return finish_hash(x);
}

inline std::uint32_t child_of(const TokenAutomaton& index, std::uint32_t state,
                              std::uint32_t symbol) {
  const TokenAutomaton::Edge* first = index.edges.data() + index.edge_begin[state];
  const TokenAutomaton::Edge* last = index.edges.data() + index.edge_begin[state + 1];
  if (last - first <= 8) {
    for (; first != last; ++first) {
      if (first->symbol == symbol) return first->child;
    }
    return 0;
  }
  // A search by halves whose steps are picks rather than branches: which
  // way each goes depends on the text, and a mispredicted one costs more
  // than the whole step.
  std::size_t count = static_cast<std::size_t>(last - first);
  while (count > 1) {
    const std::size_t half = count / 2;
    first = first[half].symbol <= symbol ? first + half : first;
    count -= half;
  }
  return first->symbol == symbol ? first->child : 0;
}

// One step: the child for `symbol`, or that of the failure state, down to
// the root's row. Each step goes at most one token deeper, and each failure
// link taken goes shallower, so a text costs steps in proportion to its
// tokens.
inline std::uint32_t step(const TokenAutomaton& index, std::uint32_t state, std::uint32_t symbol) {
  while (state != 0) {
    const std::uint32_t child = child_of(index, state, symbol);
    if (child != 0) return child;
    state = index.failure[state];
  }
  return index.root_next[symbol];
}

}  // namespace keyswap::token_detail
