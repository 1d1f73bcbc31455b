// Counts of words, a word being a maximal run of ASCII letters and digits
// counted after ASCII lowercasing. Built for the tens of millions of words
// of a large worksheet: one open-addressing table, the words themselves
// kept in one arena, no allocation per word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keyswap {

struct WordSlot {
  std::uint64_t hash = 0;
  std::uint32_t offset = 0;  // of the word in WordCounts::arena
  std::uint32_t length = 0;  // 0: the slot is free
  std::uint64_t count = 0;
};

struct WordCounts {
  std::vector<WordSlot> slots;  // a power of two in size, never more than half full
  std::size_t used = 0;
  std::string arena;  // every word once, lowercased, one after another
};

// Adds one occurrence of `word` (letters and digits, any case).
void count_word(WordCounts& counts, std::string_view word);

// Every word with its count, the most frequent first, equal counts in
// alphabetical order.
std::vector<std::pair<std::string, std::uint64_t>> words_by_frequency(const WordCounts& counts);

}  // namespace keyswap
