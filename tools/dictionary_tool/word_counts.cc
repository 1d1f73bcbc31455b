/*
 * Counts words, their ASCII letters made small, in a hash table with linear probing. A slot holds
 * a word's first WORD_HEAD_SIZE bytes, and the bytes of longer words after them lie in one shared
 * arena. Single occurrences of short words wait in a ring of pending words, so flush_words must
 * run before the table is read, as add_counts and words_by_frequency see to. Length 0 marks a free
 * slot, which is why empty words are turned away on the way in.
 */
#include "dictionary_tool/word_counts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace keyswap {

using word_detail::head_hash;
using word_detail::lowered_head;

namespace {

constexpr std::size_t FIRST_TABLE_SIZE = 1024;

// A longer word's hash: its head's, and its bytes after the head folded in
// by multiplying, which carries each into the top bits the slot is read
// from.
std::uint64_t hash_of(const WordHead& head, std::string_view rest, std::uint32_t length) {
  // Slots keep no hash, so growing and adding tables work it out again here; a word must get the
  // same value each time, or it would be looked for in the wrong place and counted in two slots.
  std::uint64_t hash = head_hash(head);
  if (rest.empty()) return hash;
  hash ^= length;
  for (char c : rest) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  return hash * 0x9E3779B97F4A7C15ULL;
}

std::string_view rest_of(const WordCounts& counts, const WordSlot& slot) {
  // For a short word `tail` points at nothing of its own and is not to be read. The view returned
  // for a longer one lasts only until the arena is next changed.
  if (slot.length <= WORD_HEAD_SIZE) return {};
  return std::string_view(counts.arena).substr(slot.tail, slot.length - WORD_HEAD_SIZE);
}

// Compares no words, so it is only for a word known not to be in `slots`. At least one slot must
// be free, or the search would not end.
WordSlot& free_slot_for(std::vector<WordSlot>& slots, unsigned shift, std::uint64_t hash) {
  const std::size_t mask = slots.size() - 1;
  std::size_t at = hash >> shift;
  while (slots[at].length != 0) at = (at + 1) & mask;
  return slots[at];
}

// The shift that takes a hash to a slot of a table of `size` slots.
unsigned shift_for(std::size_t size) { return 64 - static_cast<unsigned>(std::countr_zero(size)); }

void grow(WordCounts& counts) {
  // Doubling keeps the size a power of two, which the mask and the shift rely on: 1024 slots give
  // a shift of 54, and the top 10 bits of the hash pick slot 0 to 1023.
  std::vector<WordSlot> larger(counts.slots.empty() ? FIRST_TABLE_SIZE : counts.slots.size() * 2);
  const unsigned shift = shift_for(larger.size());
  for (const WordSlot& slot : counts.slots) {
    if (slot.length == 0) continue;
    free_slot_for(larger, shift, hash_of(slot.head, rest_of(counts, slot), slot.length)) = slot;
  }
  counts.slots = std::move(larger);
  counts.shift = shift;
}

bool same_word(const WordCounts& counts, const WordSlot& slot, const PendingWord& word,
               std::string_view rest) {
  return slot.length == word.length && slot.head == word.head &&
         (word.length <= WORD_HEAD_SIZE || rest_of(counts, slot) == rest);
}

// Adds `count` occurrences of `word`, whose bytes after the head are
// `rest`.
void add_word(WordCounts& counts, const PendingWord& word, std::string_view rest,
              std::uint64_t count = 1) {
  // Keeps the table at most half full, so that probing soon meets a free slot: 1024 slots take 512
  // words, and the next call doubles them. It must come before the mask is taken, as it changes
  // the size.
  if (2 * (counts.used + 1) > counts.slots.size()) grow(counts);
  const std::size_t mask = counts.slots.size() - 1;
  for (std::size_t at = word.hash >> counts.shift;; at = (at + 1) & mask) {
    WordSlot& slot = counts.slots[at];
    // Words are never removed one by one, so a free slot on the way proves that the word is not in
    // the table.
    if (slot.length == 0) {
      slot.head = word.head;
      slot.count = count;
      slot.length = word.length;
      slot.tail = static_cast<std::uint32_t>(counts.arena.size());
      counts.arena.append(rest);
      ++counts.used;
      return;
    }
    if (same_word(counts, slot, word, rest)) {
      slot.count += count;
      return;
    }
  }
}

// From the lowest byte up: 0x41 ('A') gets the bit 0x20, 0xC3 gets none, and the six zero bytes
// get it as well.
static_assert(word_detail::ascii_lowering(0xC341) == 0x2020202020200020ULL);

// Counts a word read from the WORD_HEAD_SIZE bytes at `head`, lowercased:
// a short one through count_padded_word; a longer one (rare) is added at
// once, before short ones still in flight, which can be no word of its.
void count_head(WordCounts& counts, const char* head, std::string_view rest, std::size_t length,
                std::uint64_t times = 1) {
  if (counts.slots.empty()) grow(counts);
  // A pending word carries no count and is added as one occurrence, so a word with a higher count
  // goes straight to the table.
  if (rest.empty() && times == 1) {
    count_padded_word(counts, head, length);
    return;
  }
  PendingWord word;
  word.length = static_cast<std::uint32_t>(length);
  word.head = lowered_head(head, length);
  counts.lowered.clear();
  // Setting 0x20 makes 'A' (0x41) into 'a' (0x61); bytes from 0x80 up stay as they are, so UTF-8
  // sequences are not broken.
  for (char c : rest) counts.lowered += (c & 0x80) != 0 ? c : static_cast<char>(c | 0x20);
  word.hash = hash_of(word.head, counts.lowered, word.length);
  add_word(counts, word, counts.lowered, times);
}

}  // namespace

namespace word_detail {

void count_other_padded_word(WordCounts& counts, const char* word, std::size_t length) {
  if (length == 0) return;
  const std::string_view rest =
      length > WORD_HEAD_SIZE ? std::string_view(word + WORD_HEAD_SIZE, length - WORD_HEAD_SIZE)
                              : std::string_view();
  count_head(counts, word, rest, length);
}

void add_pending_word(WordCounts& counts, const PendingWord& word) { add_word(counts, word, {}); }

}  // namespace word_detail

void count_word(WordCounts& counts, std::string_view word) {
  if (word.empty()) return;
  // The head is read as WORD_HEAD_SIZE bytes whatever the word's length, so a short word is first
  // copied into a zeroed buffer instead of being read past its end.
  std::array<char, WORD_HEAD_SIZE> head{};
  std::memcpy(head.data(), word.data(), std::min(word.size(), WORD_HEAD_SIZE));
  const std::string_view rest =
      word.size() > WORD_HEAD_SIZE ? word.substr(WORD_HEAD_SIZE) : std::string_view();
  count_head(counts, head.data(), rest, word.size());
}

void add_counts(WordCounts& into, WordCounts& from) {
  // Both sides are flushed before `used` is looked at, since pending words are not in it yet.
  flush_words(from);
  if (from.used == 0) return;
  flush_words(into);
  if (into.used == 0) {
    // The first words added are taken whole, table and all.
    std::swap(into, from);
    return;
  }
  for (const WordSlot& slot : from.slots) {
    if (slot.length == 0) continue;
    const std::string_view rest = rest_of(from, slot);
    const PendingWord word{slot.head, hash_of(slot.head, rest, slot.length), slot.length};
    add_word(into, word, rest, slot.count);
  }
}

void count_word_times(WordCounts& counts, std::string_view word, std::uint64_t count) {
  // A count of 0 is turned away, or the word would take a slot without ever having occurred.
  if (word.empty() || count == 0) return;
  std::array<char, WORD_HEAD_SIZE> head{};
  std::memcpy(head.data(), word.data(), std::min(word.size(), WORD_HEAD_SIZE));
  const std::string_view rest =
      word.size() > WORD_HEAD_SIZE ? word.substr(WORD_HEAD_SIZE) : std::string_view();
  count_head(counts, head.data(), rest, word.size(), count);
}

// `slots` must be a power of two. Words still pending are dropped uncounted, so flush first if
// they matter.
void clear_counts(WordCounts& counts, std::size_t slots) {
  counts.slots.assign(slots, WordSlot{});
  counts.shift = shift_for(slots);
  counts.used = 0;
  counts.arena.clear();
  counts.queued = 0;
}

void flush_words(WordCounts& counts) {
  // `queued` runs on past the ring's size, while the ring holds only the latest words: with 3 more
  // queued than WORDS_IN_FLIGHT, the loop starts at 3 and wraps round by the remainder.
  const std::size_t in_flight = std::min(counts.queued, WORDS_IN_FLIGHT);
  for (std::size_t oldest = counts.queued - in_flight; oldest < counts.queued; ++oldest) {
    add_word(counts, counts.pending[oldest % WORDS_IN_FLIGHT], {});
  }
  counts.queued = 0;
}

std::string_view slot_word(const WordCounts& counts, const WordSlot& slot, std::string& buffer) {
  buffer.assign(std::min<std::size_t>(slot.length, WORD_HEAD_SIZE), '\0');
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    // The head is packed lowest byte first, so byte 9 is bits 8 to 15 of `high`. The view returned
    // is of `buffer` and changes with it.
    const std::uint64_t part = i < 8 ? slot.head.low : slot.head.high;
    buffer[i] = static_cast<char>(part >> (8 * (i % 8)));
  }
  buffer.append(rest_of(counts, slot));
  return buffer;
}

std::vector<std::pair<std::string, std::uint64_t>> words_by_frequency(WordCounts& counts) {
  flush_words(counts);
  std::vector<std::pair<std::string, std::uint64_t>> words;
  words.reserve(counts.used);
  std::string buffer;
  for (const WordSlot& slot : counts.slots) {
    if (slot.length == 0) continue;
    words.emplace_back(std::string(slot_word(counts, slot, buffer)), slot.count);
  }
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    // Equal counts go by their bytes, so the order does not depend on where words lie in the
    // table.
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return words;
}

}  // namespace keyswap
