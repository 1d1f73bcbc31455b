// The words of the keywords numbered in the order first met, and each
// keyword turned into its symbols.

#include "search/token_build.h"

#include <string_view>
#include <vector>

#include "dictionary/ascii.h"
#include "platform/memory_hints.h"

namespace keyswap::token_detail {

namespace {

// The upper half of the hash, since the lower bits already pick the slot and tell less about words
// that meet there.
std::uint32_t hash_tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// A slot: number + 1 in the bits of number_mask, the top bits of the
// word's tag above them; 0: empty.
std::uint32_t slot_of(const WordNumbers& numbers, std::uint32_t tag, std::size_t number) {
  return (tag & ~numbers.number_mask) | static_cast<std::uint32_t>(number + 1);
}

void grow_word_numbers(WordNumbers& numbers) {
  numbers.slots.assign(2 * numbers.slots.size(), 0);
  numbers.mask = numbers.slots.size() - 1;
  for (std::size_t number = 0; number < numbers.words.size(); ++number) {
    const NumberedWord& word = numbers.words[number];
    std::size_t at = key_of(word.word()).hash & numbers.mask;
    while (numbers.slots[at] != 0) at = (at + 1) & numbers.mask;
    numbers.slots[at] = slot_of(numbers, word.tag, number);
  }
}

// The word's number, given to it here if it has none. The tags in the
// slots tell most other words apart without a look at the word list, which
// lies all over memory.
std::uint32_t word_number(WordNumbers& numbers, std::string_view word, std::uint64_t hash) {
  const std::uint32_t tag = hash_tag(hash);
  for (std::size_t at = hash & numbers.mask;; at = (at + 1) & numbers.mask) {
    const std::uint32_t slot = numbers.slots[at];
    if (slot == 0) {
      numbers.words.push_back(
          NumberedWord{word.data(), static_cast<std::uint32_t>(word.size()), tag});
      numbers.slots[at] = slot_of(numbers, tag, numbers.words.size() - 1);
      if (2 * numbers.words.size() + 2 > numbers.slots.size()) grow_word_numbers(numbers);
      return static_cast<std::uint32_t>(numbers.words.size() - 1);
    }
    if (((slot ^ tag) & ~numbers.number_mask) != 0) continue;
    const std::uint32_t number = (slot & numbers.number_mask) - 1;
    const NumberedWord& other = numbers.words[number];
    if (other.length == word.size() && other.word() == word) return number;
  }
}

}  // namespace

WordNumbers start_word_numbers(std::size_t keywords, std::size_t words) {
  WordNumbers numbers;
  // No more distinct words than words, whose count the symbols' numbers
  // keep below 2^30: the tag keeps two bits at least.
  numbers.number_mask = static_cast<std::uint32_t>(power_of_two_above(words + 2) - 1);
  const std::size_t slots = power_of_two_above(2 * keywords + 2);
  reserve_huge(numbers.slots, slots);
  numbers.slots.assign(slots, 0);
  numbers.mask = numbers.slots.size() - 1;
  reserve_huge(numbers.words, words);
  return numbers;
}

std::uint64_t fetch_first_word(const WordNumbers& numbers, std::string_view keyword) {
  std::size_t begin = 0;
  while (begin < keyword.size() && !ALPHANUMERIC[static_cast<unsigned char>(keyword[begin])]) {
    ++begin;
  }
  std::size_t end = begin;
  while (end < keyword.size() && ALPHANUMERIC[static_cast<unsigned char>(keyword[end])]) ++end;
  if (end == begin) return 0;
  const std::uint64_t hash = key_of(keyword.substr(begin, end - begin)).hash;
  __builtin_prefetch(numbers.slots.data() + (hash & numbers.mask));
  return hash;
}

void keyword_symbols(std::string_view keyword, std::uint64_t first_hash, WordNumbers& numbers,
                     std::vector<std::uint32_t>& symbols,
                     std::array<std::uint8_t, 256>& byte_symbol) {
  bool first = true;
  for (std::size_t at = 0; at < keyword.size();) {
    const auto byte = static_cast<unsigned char>(keyword[at]);
    if (!ALPHANUMERIC[byte]) {
      symbols.push_back(byte);
      byte_symbol[byte] = byte;
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    while (end < keyword.size() && ALPHANUMERIC[static_cast<unsigned char>(keyword[end])]) ++end;
    const std::string_view word = keyword.substr(at, end - at);
    const std::uint64_t hash = first ? first_hash : key_of(word).hash;
    symbols.push_back(TokenAutomaton::FIRST_WORD + word_number(numbers, word, hash));
    first = false;
    at = end;
  }
}

}  // namespace keyswap::token_detail
