// The words of the keywords numbered in the order first met, and each
// keyword turned into its symbols.

#include "search/token_build.h"

#include <string_view>
#include <vector>

#include "dictionary/ascii.h"
#include "platform/memory_hints.h"

namespace keyswap::token_detail {

namespace {

std::uint32_t hash_tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

void grow_word_numbers(WordNumbers& numbers) {
  numbers.slots.assign(2 * numbers.slots.size(), 0);
  numbers.mask = numbers.slots.size() - 1;
  for (std::size_t number = 0; number < numbers.words.size(); ++number) {
    std::size_t at = key_of(numbers.words[number].word()).hash & numbers.mask;
    while (numbers.slots[at] != 0) at = (at + 1) & numbers.mask;
    numbers.slots[at] = static_cast<std::uint32_t>(number + 1);
  }
}

std::uint32_t word_number(WordNumbers& numbers, std::string_view word) {
  const std::uint64_t hash = key_of(word).hash;
  const std::uint32_t tag = hash_tag(hash);
  for (std::size_t at = hash & numbers.mask;; at = (at + 1) & numbers.mask) {
    const std::uint32_t slot = numbers.slots[at];
    if (slot == 0) {
      numbers.words.push_back(
          NumberedWord{word.data(), static_cast<std::uint32_t>(word.size()), tag});
      numbers.slots[at] = static_cast<std::uint32_t>(numbers.words.size());
      if (2 * numbers.words.size() + 2 > numbers.slots.size()) grow_word_numbers(numbers);
      return static_cast<std::uint32_t>(numbers.words.size() - 1);
    }
    const std::uint32_t number = slot - 1;
    const NumberedWord& other = numbers.words[number];
    if (other.length == word.size() && other.tag == tag && other.word() == word) return number;
  }
}

}  // namespace

WordNumbers start_word_numbers(std::size_t keywords, std::size_t words) {
  WordNumbers numbers;
  const std::size_t slots = power_of_two_above(2 * keywords + 2);
  numbers.slots.reserve(slots);
  prefer_huge_pages(numbers.slots.data(), slots * sizeof(std::uint32_t));
  numbers.slots.assign(slots, 0);
  numbers.mask = numbers.slots.size() - 1;
  numbers.words.reserve(words);
  prefer_huge_pages(numbers.words.data(), words * sizeof(NumberedWord));
  return numbers;
}

void fetch_first_word(const WordNumbers& numbers, std::string_view keyword) {
  std::size_t begin = 0;
  while (begin < keyword.size() && !ALPHANUMERIC[static_cast<unsigned char>(keyword[begin])]) {
    ++begin;
  }
  std::size_t end = begin;
  while (end < keyword.size() && ALPHANUMERIC[static_cast<unsigned char>(keyword[end])]) ++end;
  if (end == begin) return;
  const std::uint64_t hash = key_of(keyword.substr(begin, end - begin)).hash;
  __builtin_prefetch(numbers.slots.data() + (hash & numbers.mask));
}

void keyword_symbols(std::string_view keyword, WordNumbers& numbers,
                     std::vector<std::uint32_t>& symbols,
                     std::array<std::uint8_t, 256>& byte_symbol) {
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
    symbols.push_back(TokenAutomaton::FIRST_WORD +
                      word_number(numbers, keyword.substr(at, end - at)));
    at = end;
  }
}

}  // namespace keyswap::token_detail
