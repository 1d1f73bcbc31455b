#include "dictionary_tool/word_counts.h"

#include <algorithm>
#include <cstring>

#include "dictionary/substitute.h"

namespace keyswap {

namespace {

constexpr std::size_t FIRST_TABLE_SIZE = 1024;

// FNV-1a over the lowercased bytes: words are short, so a byte at a time
// costs little, and it lowercases as it goes.
std::uint64_t hash_lowercase(std::string_view word) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (char c : word) {
    hash ^= ascii_lower(static_cast<unsigned char>(c));
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

bool same_lowercase(const WordCounts& counts, const WordSlot& slot, std::string_view word) {
  if (slot.length != word.size()) return false;
  const char* stored = counts.arena.data() + slot.offset;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (stored[i] != static_cast<char>(ascii_lower(static_cast<unsigned char>(word[i])))) {
      return false;
    }
  }
  return true;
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
    if (slot.length != 0) free_slot_for(larger, slot.hash) = slot;
  }
  counts.slots = std::move(larger);
}

}  // namespace

void count_word(WordCounts& counts, std::string_view word) {
  if (word.empty()) return;
  if (2 * (counts.used + 1) > counts.slots.size()) grow(counts);
  const std::uint64_t hash = hash_lowercase(word);
  const std::size_t mask = counts.slots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    WordSlot& slot = counts.slots[at];
    if (slot.length == 0) {
      slot.hash = hash;
      slot.offset = static_cast<std::uint32_t>(counts.arena.size());
      slot.length = static_cast<std::uint32_t>(word.size());
      slot.count = 1;
      for (char c : word)
        counts.arena += static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
      ++counts.used;
      return;
    }
    if (slot.hash == hash && same_lowercase(counts, slot, word)) {
      ++slot.count;
      return;
    }
  }
}

std::vector<std::pair<std::string, std::uint64_t>> words_by_frequency(const WordCounts& counts) {
  std::vector<std::pair<std::string, std::uint64_t>> words;
  words.reserve(counts.used);
  for (const WordSlot& slot : counts.slots) {
    if (slot.length != 0)
      words.emplace_back(counts.arena.substr(slot.offset, slot.length), slot.count);
  }
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return words;
}

}  // namespace keyswap
