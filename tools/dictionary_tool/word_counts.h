// Counts of words, a word being a maximal run of letters and digits
// counted after ASCII lowercasing (bytes beyond ASCII are taken as they
// are: UTF-8, lowercased by the caller). Built for the tens of millions of words
// of a large worksheet: one open-addressing table and one arena for the
// rest of long words, no allocation per word.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
  unsigned shift = 64;          // a hash's slot is its top bits: hash >> shift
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

// Adds `count` occurrences of `word` (as count_word takes it).
void count_word_times(WordCounts& counts, std::string_view word, std::uint64_t count);

// The word `slot` of `counts` holds, made in `buffer`.
std::string_view slot_word(const WordCounts& counts, const WordSlot& slot, std::string& buffer);

// Adds every word of `from` to `into`, with its count; `from` is to be
// cleared (clear_counts) before it counts again.
void add_counts(WordCounts& into, WordCounts& from);

// Empties the table, keeping `slots` slots (a power of two) and its memory.
void clear_counts(WordCounts& counts, std::size_t slots);

// Adds the words still in flight.
void flush_words(WordCounts& counts);

// Every word with its count, the most frequent first, equal counts in
// alphabetical order.
std::vector<std::pair<std::string, std::uint64_t>> words_by_frequency(WordCounts& counts);

namespace word_detail {

// Counts a word count_padded_word does not count in line: one longer than
// WORD_HEAD_SIZE, or the first of a table not made yet.
void count_other_padded_word(WordCounts& counts, const char* word, std::size_t length);

// Adds `word`, a short word in flight, to the table.
void add_pending_word(WordCounts& counts, const PendingWord& word);

// What of the head's numbers a word of each length up to WORD_HEAD_SIZE
// fills.
inline constexpr std::array<WordHead, WORD_HEAD_SIZE + 1> HEAD_MASKS = [] {
  std::array<WordHead, WORD_HEAD_SIZE + 1> masks{};
  for (std::size_t length = 0; length <= WORD_HEAD_SIZE; ++length) {
    for (std::size_t i = 0; i < length; ++i) {
      (i < 8 ? masks[length].low : masks[length].high) |= std::uint64_t{0xFF} << (8 * (i % 8));
    }
  }
  return masks;
}();

inline std::uint64_t little_endian_at(const char* bytes) {
  std::uint64_t number = 0;
  std::memcpy(&number, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) number = __builtin_bswap64(number);
  return number;
}

// The bit 0x20 of each ASCII byte of `bytes`: a word's bytes beyond ASCII
// (UTF-8, already small) are left as they are. Letters and digits all have
// the bit 0x20 set in lower case, digits already do: setting it lowercases
// them.
constexpr std::uint64_t ascii_lowering(std::uint64_t bytes) {
  constexpr std::uint64_t LOWER = 0x2020202020202020ULL;
  return LOWER & ~((bytes >> 2) & LOWER);
}

// The head of the word of `length` bytes at `word`, lowercased, read in
// two loads of eight.
inline WordHead lowered_head(const char* word, std::size_t length) {
  const WordHead& mask = HEAD_MASKS[length < WORD_HEAD_SIZE ? length : WORD_HEAD_SIZE];
  const std::uint64_t low = little_endian_at(word);
  const std::uint64_t high = little_endian_at(word + 8);
  return WordHead{(low | ascii_lowering(low)) & mask.low,
                  (high | ascii_lowering(high)) & mask.high};
}

// The hash of a word, whose slot is its top bits: two products, each of
// whose top bits hang on every bit of its number. A short word's head ends
// in zero bytes, which tell its length.
inline std::uint64_t head_hash(const WordHead& head) {
  return (head.low * 0x9E3779B97F4A7C15ULL) ^ (head.high * 0xC2B2AE3D27D4EB4FULL);
}

}  // namespace word_detail

// The same for the `length` bytes at `word`, which are followed by at least
// WORD_HEAD_SIZE bytes that may be read (and do not count): its head is
// read in two loads, whatever its length. Called for nearly every word
// counted, so the short word's way is in line: its slot is asked for from
// memory now and the word added once WORDS_IN_FLIGHT more have been queued.
inline void count_padded_word(WordCounts& counts, const char* word, std::size_t length) {
  if (length - 1 >= WORD_HEAD_SIZE || counts.slots.empty()) {
    word_detail::count_other_padded_word(counts, word, length);
    return;
  }
  PendingWord pending;
  pending.head = word_detail::lowered_head(word, length);
  pending.hash = word_detail::head_hash(pending.head);
  pending.length = static_cast<std::uint32_t>(length);
  __builtin_prefetch(&counts.slots[pending.hash >> counts.shift]);
  PendingWord& place = counts.pending[counts.queued % WORDS_IN_FLIGHT];
  if (counts.queued >= WORDS_IN_FLIGHT) word_detail::add_pending_word(counts, place);
  place = pending;
  ++counts.queued;
}

}  // namespace keyswap
