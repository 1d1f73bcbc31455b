// Counts of words, a word being a maximal run of ASCII letters and digits
// counted after ASCII lowercasing. Built for the tens of millions of words
// of a large worksheet: one open-addressing table and one arena for the
// rest of long words, no allocation per word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keyswap {

// Most words are short: their bytes are kept in the slot itself, so that
// a lookup touches one cache line. The table is large and read at random,
// and waiting for memory is what counting costs.
inline constexpr std::size_t WORD_HEAD_SIZE = 16;

struct alignas(32) WordSlot {
  std::array<char, WORD_HEAD_SIZE> head{};  // the first bytes, lowercased, zero-padded
  std::uint64_t count = 0;
  std::uint32_t length = 0;  // 0: the slot is free
  std::uint32_t tail = 0;    // where the bytes after the head are in WordCounts::arena
};

// A word counted but not yet added: its slot has been asked for from
// memory, and is added with the others of its batch.
struct PendingWord {
  std::array<char, WORD_HEAD_SIZE> head{};
  std::uint64_t hash = 0;
  std::uint32_t length = 0;
  std::uint32_t rest = 0;  // where the bytes after the head are in pending_rest
};

struct WordCounts {
  std::vector<WordSlot> slots;  // a power of two in size, never more than half full
  std::size_t used = 0;
  std::string arena;  // the bytes after the head of each longer word
  std::vector<PendingWord> pending;
  std::string pending_rest;
};

// Adds one occurrence of `word` (ASCII letters and digits only, any case). Words are
// added in batches, so that the memory reads of a batch overlap.
void count_word(WordCounts& counts, std::string_view word);

// Adds the words still pending.
void flush_words(WordCounts& counts);

// Every word with its count, the most frequent first, equal counts in
// alphabetical order.
std::vector<std::pair<std::string, std::uint64_t>> words_by_frequency(WordCounts& counts);

}  // namespace keyswap
