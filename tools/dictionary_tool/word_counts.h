// Counts of words, a word being a maximal run of letters and digits
// counted after ASCII lowercasing (bytes beyond ASCII are taken as they
// are: UTF-8, lowercased by the caller). Built for the tens of millions of words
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

// The first WORD_HEAD_SIZE bytes of a word, lowercased and zero-padded, as
// two numbers with the first byte lowest whatever the host's byte order:
// compared and hashed as numbers.
struct WordHead {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const WordHead&, const WordHead&) = default;
};

struct alignas(32) WordSlot {
  WordHead head;
  std::uint64_t count = 0;
  std::uint32_t length = 0;  // 0: the slot is free
  std::uint32_t tail = 0;    // where the bytes after the head are in WordCounts::arena
};

// A word of at most WORD_HEAD_SIZE bytes counted but not yet added: its
// slot has been asked for from memory.
struct PendingWord {
  WordHead head;
  std::uint64_t hash = 0;
  std::uint32_t length = 0;
};

// How many words are in flight: each is added to the table this many words
// after its slot was asked for, so that the memory reads of that many
// overlap and each has had time to arrive.
inline constexpr std::size_t WORDS_IN_FLIGHT = 32;

struct WordCounts {
  std::vector<WordSlot> slots;  // a power of two in size, never more than half full
  std::size_t used = 0;
  std::string arena;  // the bytes after the head of each longer word
  std::array<PendingWord, WORDS_IN_FLIGHT> pending{};  // a ring, the oldest at queued % its size
  std::size_t queued = 0;  // words in the ring, and all that passed through it
  std::string lowered;     // the bytes after the head of a longer word, lowercased
};

// Adds one occurrence of `word` (ASCII letters and digits in any case, and
// UTF-8 in small letters).
// Short words are added WORDS_IN_FLIGHT words later.
void count_word(WordCounts& counts, std::string_view word);

// The same for the `length` bytes at `word`, which are followed by at least
// WORD_HEAD_SIZE bytes that may be read (and do not count): its head is
// read in two loads, whatever its length.
void count_padded_word(WordCounts& counts, const char* word, std::size_t length);

// Adds the words still in flight.
void flush_words(WordCounts& counts);

// Every word with its count, the most frequent first, equal counts in
// alphabetical order.
std::vector<std::pair<std::string, std::uint64_t>> words_by_frequency(WordCounts& counts);

}  // namespace keyswap
