#include "dictionary_tool/word_counts.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "dictionary/substitute.h"

namespace keyswap {

namespace {

constexpr std::size_t FIRST_TABLE_SIZE = 1024;

std::uint64_t mix(std::uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDULL;
  hash ^= hash >> 33;
  return hash;
}

// The head as two numbers, its first byte lowest, whatever the host's
// byte order.
struct HeadWords {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

std::uint64_t host_order(std::uint64_t little_endian) {
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(little_endian);
  return little_endian;
}

HeadWords head_words(const std::array<char, WORD_HEAD_SIZE>& head) {
  HeadWords words;
  std::memcpy(&words.low, head.data(), 8);
  std::memcpy(&words.high, head.data() + 8, 8);
  return HeadWords{host_order(words.low), host_order(words.high)};
}

std::array<char, WORD_HEAD_SIZE> head_bytes(const HeadWords& words) {
  std::array<char, WORD_HEAD_SIZE> head;
  const std::uint64_t low = host_order(words.low);
  const std::uint64_t high = host_order(words.high);
  std::memcpy(head.data(), &low, 8);
  std::memcpy(head.data() + 8, &high, 8);
  return head;
}

std::uint64_t hash_of(const HeadWords& head, std::string_view rest, std::uint32_t length) {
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
    free_slot_for(larger, hash_of(head_words(slot.head), rest_of(counts, slot), slot.length)) =
        slot;
  }
  counts.slots = std::move(larger);
}

bool same_word(const WordCounts& counts, const WordSlot& slot, const PendingWord& word,
               std::string_view rest) {
  return slot.length == word.length && slot.head == word.head &&
         (word.length <= WORD_HEAD_SIZE || rest_of(counts, slot) == rest);
}

void add_word(WordCounts& counts, const PendingWord& word) {
  const std::string_view rest =
      word.length > WORD_HEAD_SIZE
          ? std::string_view(counts.pending_rest).substr(word.rest, word.length - WORD_HEAD_SIZE)
          : std::string_view();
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

// Words looked up together: enough for their memory reads to overlap.
constexpr std::size_t BATCH_SIZE = 32;

}  // namespace

void count_word(WordCounts& counts, std::string_view word) {
  if (word.empty()) return;
  if (counts.slots.empty()) grow(counts);
  PendingWord pending;
  pending.length = static_cast<std::uint32_t>(word.size());
  // Letters and digits all have the bit 0x20 set in lower case, digits
  // already do: setting it lowercases them. The head is gathered in
  // registers, so that hashing does not wait for bytes just stored.
  HeadWords head;
  const std::size_t head_size = std::min(word.size(), WORD_HEAD_SIZE);
  for (std::size_t i = 0; i < head_size; ++i) {
    const std::uint64_t byte = static_cast<unsigned char>(word[i]) | 0x20U;
    if (i < 8) {
      head.low |= byte << (8 * i);
    } else {
      head.high |= byte << (8 * (i - 8));
    }
  }
  pending.head = head_bytes(head);
  std::string_view rest;
  if (word.size() > WORD_HEAD_SIZE) {
    pending.rest = static_cast<std::uint32_t>(counts.pending_rest.size());
    for (char c : word.substr(WORD_HEAD_SIZE)) counts.pending_rest += static_cast<char>(c | 0x20);
    rest = std::string_view(counts.pending_rest).substr(pending.rest);
  }
  pending.hash = hash_of(head, rest, pending.length);
  __builtin_prefetch(&counts.slots[pending.hash & (counts.slots.size() - 1)]);
  counts.pending.push_back(pending);
  if (counts.pending.size() == BATCH_SIZE) flush_words(counts);
}

void flush_words(WordCounts& counts) {
  for (const PendingWord& word : counts.pending) add_word(counts, word);
  counts.pending.clear();
  counts.pending_rest.clear();
}

std::vector<std::pair<std::string, std::uint64_t>> words_by_frequency(WordCounts& counts) {
  flush_words(counts);
  std::vector<std::pair<std::string, std::uint64_t>> words;
  words.reserve(counts.used);
  for (const WordSlot& slot : counts.slots) {
    if (slot.length == 0) continue;
    std::string word(slot.head.data(), std::min<std::size_t>(slot.length, WORD_HEAD_SIZE));
    word.append(rest_of(counts, slot));
    words.emplace_back(std::move(word), slot.count);
  }
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return words;
}

}  // namespace keyswap
