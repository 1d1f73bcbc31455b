// What the build of the search over tokens shares between its parts: the
// words of the keywords numbered as they are met, their keys in the word
// table, and the steps that build the tables from them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/memory_hints.h"
#include "search/token_automaton.h"
#include "search/token_words.h"

namespace keyswap::token_detail {

// The word's first 16 bytes as two halves, zero beyond its end.
// Copies of a fixed size, two of them overlapping where the word is
// shorter, so that no copy of a varying length is called for: the heads are
// made several times a word while the tables are filled.
inline void word_head(std::string_view word, std::uint64_t head[2]) {
  unsigned char bytes[TokenAutomaton::SHORT_WORD] = {};
  const char* data = word.data();
  const std::size_t size = std::min(word.size(), TokenAutomaton::SHORT_WORD);
  if (size >= 8) {
    std::memcpy(bytes, data, 8);
    std::memcpy(bytes + size - 8, data + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(bytes, data, 4);
    std::memcpy(bytes + size - 4, data + size - 4, 4);
  } else if (size > 0) {
    bytes[0] = static_cast<unsigned char>(data[0]);
    bytes[size / 2] = static_cast<unsigned char>(data[size / 2]);
    bytes[size - 1] = static_cast<unsigned char>(data[size - 1]);
  }
  std::memcpy(head, bytes, sizeof bytes);
}

inline std::uint64_t word_hash(std::string_view word) {
  return long_hash(word.size(), [&](std::size_t from) {
    std::uint64_t head_of_rest[2];
    word_head(word.substr(from), head_of_rest);
    return head_of_rest[0];
  });
}

// Room for `count` elements in `list`, which is empty, on huge pages where
// the system offers them: a large dictionary's lists span many pages, and
// each fresh page costs a fault and its clearing.
template <typename T>
void reserve_huge(std::vector<T>& list, std::size_t count) {
  list.reserve(count);
  prefer_huge_pages(list.data(), count * sizeof(T));
}

// Gives a list's memory back (assigning it no elements keeps its room).
template <typename T>
void release(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

inline std::size_t power_of_two_above(std::size_t count) {
  std::size_t size = 1;
  while (size < count) size *= 2;
  return size;
}

// The distinct words of the keywords, numbered in the order first met: an
// open-addressing table of views into the keywords themselves, sized once
// for every word the keywords hold, so that numbering them allocates
// nothing per keyword. A word is kept as its place and length and the top
// of its hash, 16 bytes, four to a cache line: its head and hash in the word
// table are made again from its bytes where the tables are filled, which
// costs less than the pages a copy of them would take.
struct NumberedWord {
  const char* data = nullptr;
  std::uint32_t length = 0;
  std::uint32_t tag = 0;  // the hash's top 32 bits

  std::string_view word() const { return {data, length}; }
};
struct WordNumbers {
  std::vector<NumberedWord> words;  // by number
  // Per slot, number + 1 in the bits of number_mask, the top bits of the
  // word's tag above them (telling most other words apart without a look at
  // the word list); 0: empty.
  std::vector<std::uint32_t> slots;
  std::size_t mask = 0;
  std::uint32_t number_mask = 0;
};

// A word as the word table files it: its first SHORT_WORD bytes, and its
// hash.
struct WordKey {
  TokenAutomaton::WordHead head;
  std::uint64_t hash = 0;
};

inline WordKey key_of(std::string_view word) {
  std::uint64_t halves[2];
  word_head(word, halves);
  const bool short_word = word.size() <= TokenAutomaton::SHORT_WORD;
  return {{halves[0], halves[1]}, short_word ? short_hash(halves[0], halves[1]) : word_hash(word)};
}

// Room for every word the keywords hold, `words` counted with their
// repeats, which the distinct ones never pass: the list is never moved, and
// only the part of it the distinct words fill is touched. The table doubles
// whenever it is half full.
WordNumbers start_word_numbers(std::size_t keywords, std::size_t words);

// Fetches the slot of the keyword's first word, if it holds one, into
// the cache, and returns that word's hash (0 where it holds none): the
// keywords' words go to random places in a table larger than the cache, so
// the build asks for each slot a few keywords ahead.
std::uint64_t fetch_first_word(const WordNumbers& numbers, std::string_view keyword);

// The symbols of a keyword: one per word, one per other byte, which also
// gets its symbol in `byte_symbol`. `first_hash` is the hash of its first
// word, as fetch_first_word gave it.
void keyword_symbols(std::string_view keyword, std::uint64_t first_hash, WordNumbers& numbers,
                     std::vector<std::uint32_t>& symbols,
                     std::array<std::uint8_t, 256>& byte_symbol);

// The trie of the keywords' symbol sequences, built from the sequences in
// sorted order: each keyword shares the path of its common prefix with the
// one before it, so no lookup of children is needed, and each state's
// children come out in the order of their symbols.
void build_trie(TokenAutomaton& index, const std::vector<std::uint32_t>& symbols,
                const std::vector<std::uint32_t>& starts, const std::vector<NumberedWord>& words);

// The word table, and the table of the short words that begin keywords
// with its sieve, in one pass over the words that makes each one's key
// once.
void fill_word_tables(TokenAutomaton& index, const WordNumbers& numbers);

}  // namespace keyswap::token_detail
