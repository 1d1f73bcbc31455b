#include "dictionary_tool/word_counts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace keyswap {

namespace {

constexpr std::size_t FIRST_TABLE_SIZE = 1024;

std::uint64_t mix(std::uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDULL;
  hash ^= hash >> 33;
  return hash;
}

std::uint64_t hash_of(const WordHead& head, std::string_view rest, std::uint32_t length) {
  std::uint64_t hash =
      (head.low * 0x9E3779B97F4A7C15ULL) ^ (head.high * 0xC2B2AE3D27D4EB4FULL) ^ length;
  for (char c : rest) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  return mix(hash);
}

std::string_view rest_of(const WordCounts& counts, const WordSlot& slot) {
  if (slot.length <= WORD_HEAD_SIZE) return {};
  return std::string_view(counts.arena).substr(slot.tail, slot.length - WORD_HEAD_SIZE);
}

WordSlot& free_slot_for(std::vector<WordSlot>& slots, std::uint64_t hash) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = hash & mask;
  while (slots[at].length != 0) at = (at + 1) & mask;
  return slots[at];
}

void grow(WordCounts& counts) {
  std::vector<WordSlot> larger(counts.slots.empty() ? FIRST_TABLE_SIZE : counts.slots.size() * 2);
  for (const WordSlot& slot : counts.slots) {
    if (slot.length == 0) continue;
    free_slot_for(larger, hash_of(slot.head, rest_of(counts, slot), slot.length)) = slot;
  }
  counts.slots = std::move(larger);
}

bool same_word(const WordCounts& counts, const WordSlot& slot, const PendingWord& word,
               std::string_view rest) {
  return slot.length == word.length && slot.head == word.head &&
         (word.length <= WORD_HEAD_SIZE || rest_of(counts, slot) == rest);
}

// Adds `word`, whose bytes after the head are `rest`.
void add_word(WordCounts& counts, const PendingWord& word, std::string_view rest) {
  if (2 * (counts.used + 1) > counts.slots.size()) grow(counts);
  const std::size_t mask = counts.slots.size() - 1;
  for (std::size_t at = word.hash & mask;; at = (at + 1) & mask) {
    WordSlot& slot = counts.slots[at];
    if (slot.length == 0) {
      slot.head = word.head;
      slot.count = 1;
      slot.length = word.length;
      slot.tail = static_cast<std::uint32_t>(counts.arena.size());
      counts.arena.append(rest);
      ++counts.used;
      return;
    }
    if (same_word(counts, slot, word, rest)) {
      ++slot.count;
      return;
    }
  }
}

// What of the head's numbers a word of each length up to WORD_HEAD_SIZE
// fills.
constexpr std::array<WordHead, WORD_HEAD_SIZE + 1> HEAD_MASKS = [] {
  std::array<WordHead, WORD_HEAD_SIZE + 1> masks{};
  for (std::size_t length = 0; length <= WORD_HEAD_SIZE; ++length) {
    for (std::size_t i = 0; i < length; ++i) {
      (i < 8 ? masks[length].low : masks[length].high) |= std::uint64_t{0xFF} << (8 * (i % 8));
    }
  }
  return masks;
}();

std::uint64_t little_endian_at(const char* bytes) {
  std::uint64_t number = 0;
  std::memcpy(&number, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) number = __builtin_bswap64(number);
  return number;
}

// The bit 0x20 of each ASCII byte of `bytes`: a word's bytes beyond ASCII
// (UTF-8, already small) are left as they are.
constexpr std::uint64_t ascii_lowering(std::uint64_t bytes) {
  constexpr std::uint64_t LOWER = 0x2020202020202020ULL;
  return LOWER & ~((bytes >> 2) & LOWER);
}
static_assert(ascii_lowering(0xC341) == 0x2020202020200020ULL);

// Lowercases the head of a word, read from the WORD_HEAD_SIZE bytes at
// `head`, and counts the word: a short one is queued, its slot asked for
// from memory now, and added once WORDS_IN_FLIGHT more have been queued; a
// longer one (rare) is added at once, after those in flight. Letters and
// digits all have the bit 0x20 set in lower case, digits already do:
// setting it lowercases them.
void queue_word(WordCounts& counts, const char* head, std::string_view rest, std::size_t length) {
  if (counts.slots.empty()) grow(counts);
  const WordHead& mask = HEAD_MASKS[std::min(length, WORD_HEAD_SIZE)];
  PendingWord word;
  word.length = static_cast<std::uint32_t>(length);
  const std::uint64_t low = little_endian_at(head);
  const std::uint64_t high = little_endian_at(head + 8);
  word.head =
      WordHead{(low | ascii_lowering(low)) & mask.low, (high | ascii_lowering(high)) & mask.high};
  if (!rest.empty()) {
    flush_words(counts);
    counts.lowered.clear();
    for (char c : rest) {
      counts.lowered += (c & 0x80) != 0 ? c : static_cast<char>(c | 0x20);
    }
    word.hash = hash_of(word.head, counts.lowered, word.length);
    add_word(counts, word, counts.lowered);
    return;
  }
  word.hash = hash_of(word.head, {}, word.length);
  __builtin_prefetch(&counts.slots[word.hash & (counts.slots.size() - 1)]);
  PendingWord& place = counts.pending[counts.queued % WORDS_IN_FLIGHT];
  if (counts.queued >= WORDS_IN_FLIGHT) add_word(counts, place, {});
  place = word;
  ++counts.queued;
}

}  // namespace

void count_word(WordCounts& counts, std::string_view word) {
  if (word.empty()) return;
  std::array<char, WORD_HEAD_SIZE> head{};
  std::memcpy(head.data(), word.data(), std::min(word.size(), WORD_HEAD_SIZE));
  const std::string_view rest =
      word.size() > WORD_HEAD_SIZE ? word.substr(WORD_HEAD_SIZE) : std::string_view();
  queue_word(counts, head.data(), rest, word.size());
}

void count_padded_word(WordCounts& counts, const char* word, std::size_t length) {
  if (length == 0) return;
  const std::string_view rest =
      length > WORD_HEAD_SIZE ? std::string_view(word + WORD_HEAD_SIZE, length - WORD_HEAD_SIZE)
                              : std::string_view();
  queue_word(counts, word, rest, length);
}

void flush_words(WordCounts& counts) {
  const std::size_t in_flight = std::min(counts.queued, WORDS_IN_FLIGHT);
  for (std::size_t oldest = counts.queued - in_flight; oldest < counts.queued; ++oldest) {
    add_word(counts, counts.pending[oldest % WORDS_IN_FLIGHT], {});
  }
  counts.queued = 0;
}

std::vector<std::pair<std::string, std::uint64_t>> words_by_frequency(WordCounts& counts) {
  flush_words(counts);
  std::vector<std::pair<std::string, std::uint64_t>> words;
  words.reserve(counts.used);
  for (const WordSlot& slot : counts.slots) {
    if (slot.length == 0) continue;
    std::string word(std::min<std::size_t>(slot.length, WORD_HEAD_SIZE), '\0');
    for (std::size_t i = 0; i < word.size(); ++i) {
      const std::uint64_t part = i < 8 ? slot.head.low : slot.head.high;
      word[i] = static_cast<char>(part >> (8 * (i % 8)));
    }
    word.append(rest_of(counts, slot));
    words.emplace_back(std::move(word), slot.count);
  }
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return words;
}

}  // namespace keyswap
