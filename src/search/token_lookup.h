// A word of a text looked up in the search's word table: found and folded
// sixteen bytes at a time where words read as their own bytes, else byte by
// byte through the alphabet. Both the first pass at the root and the token
// walk read words this way, inline where they call it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "search/simd.h"
#include "search/token_automaton.h"
#include "search/token_words.h"

namespace keyswap::token_detail {

// The word table as the lookups read it, held in registers.
struct WordTable {
  const TokenAutomaton::WordHead* heads;
  const std::uint32_t* symbols;
  std::uint64_t mask;
};

inline WordTable word_table(const TokenAutomaton& index) {
  return WordTable{index.heads.data(), index.word_symbol.data(), index.bucket_mask};
}

// A word of the keywords not in its home bucket, looked for further on: it
// is in the first bucket with a free slot or before it.
[[gnu::noinline]] inline std::uint32_t look_further(WordTable table, std::uint64_t low,
                                                    std::uint64_t high, std::size_t bucket) {
  for (;;) {
    bucket = (bucket + 1) & table.mask;
    for (std::size_t slot = 2 * bucket; slot < 2 * bucket + 2; ++slot) {
      const TokenAutomaton::WordHead& head = table.heads[slot];
      if (head.low == low && head.high == high) {
        return table.symbols[slot] & ~TokenAutomaton::OVERFLOWED;
      }
      if (head.low == 0) return TokenAutomaton::UNKNOWN;
    }
  }
}

// Most words of a text are in no keyword, at random among those that are,
// so the common path has no branch on which it is: both slots of the
// word's home bucket are compared with `key` (the word folded, zero after
// its end) and the symbol picked with masks; only when neither holds it
// and words of that bucket went to later ones is the table read further.
inline std::uint32_t short_word_symbol(WordTable table, simd::Bytes key) {
  const auto low = simd::low64(key);
  const auto high = simd::high64(key);
  const std::size_t bucket = short_hash(low, high) & table.mask;
  const auto* heads = table.heads + 2 * bucket;
  std::uint64_t symbols;
  std::memcpy(&symbols, table.symbols + 2 * bucket, sizeof symbols);
  const auto first = static_cast<std::uint32_t>(symbols);
  const auto second = static_cast<std::uint32_t>(symbols >> 32);
  // All ones where the slot holds the word, as integers, so that the
  // compiler makes no branch of them.
  const std::uint32_t in_first =
      0U - static_cast<std::uint32_t>(simd::mask8(simd::eq8(simd::load(heads), key)) == 0xFFFF);
  const std::uint32_t in_second =
      0U - static_cast<std::uint32_t>(simd::mask8(simd::eq8(simd::load(heads + 1), key)) == 0xFFFF);
  if (((first & ~(in_first | in_second)) & TokenAutomaton::OVERFLOWED) != 0) [[unlikely]] {
    return look_further(table, low, high, bucket);
  }
  const std::uint32_t found =
      ((first & in_first) | (second & in_second)) & ~TokenAutomaton::OVERFLOWED;
  return found | (TokenAutomaton::UNKNOWN & ~(in_first | in_second));
}

// FF for the first n bytes of a 16-byte load from KEEP + 16 - n.
alignas(16) inline constexpr unsigned char KEEP[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The key of a word of `length` (at most SHORT_WORD) bytes, loaded with
// what follows it: folded by setting the case bit (which digits have
// already) and cut after its end.
inline simd::Bytes folded_head(simd::Bytes bytes, std::size_t length) {
  const simd::Bytes keep = simd::load(KEEP + 16 - length);
  return simd::bit_and(simd::bit_or(bytes, simd::splat8(0x20)), keep);
}

// A word longer than SHORT_WORD, folded byte by byte.
inline std::uint32_t long_word_symbol(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                                      const unsigned char* word, std::size_t length) {
  if (length > index.longest_word) return TokenAutomaton::UNKNOWN;
  const std::uint64_t hash = long_hash(length, [&](std::size_t from) {
    unsigned char bytes[8] = {};
    for (std::size_t i = from; i < from + 8 && i < length; ++i) {
      bytes[i - from] = alphabet.folded[word[i]];
    }
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  });
  for (std::size_t at = hash & index.long_mask;; at = (at + 1) & index.long_mask) {
    const TokenAutomaton::LongWord& slot = index.long_words[at];
    if (slot.length == 0) return TokenAutomaton::UNKNOWN;
    if (slot.hash != hash || slot.length != length) continue;
    const char* text = index.long_text.data() + slot.offset;
    std::size_t i = 0;
    while (i < length && static_cast<unsigned char>(text[i]) == alphabet.folded[word[i]]) ++i;
    if (i == length) return slot.symbol;
  }
}

// The word at `at`, read byte by byte through the alphabet; sets `end`.
inline std::uint32_t read_word_bytes(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                                     const unsigned char* match, std::size_t size, std::size_t at,
                                     std::size_t& end) {
  unsigned char head[TokenAutomaton::SHORT_WORD] = {};
  std::size_t next = at;
  while (next < size && alphabet.in_word[match[next]]) {
    if (next - at < TokenAutomaton::SHORT_WORD) head[next - at] = alphabet.folded[match[next]];
    ++next;
  }
  end = next;
  const std::size_t length = next - at;
  if (length > TokenAutomaton::SHORT_WORD)
    return long_word_symbol(index, alphabet, match + at, length);
  return short_word_symbol(word_table(index), simd::load(head));
}

// Bit i set where byte i of `bytes` is an ASCII letter or digit.
inline unsigned alphanumeric_bits(simd::Bytes bytes) {
  const simd::Bytes lower = simd::bit_or(bytes, simd::splat8(0x20));
  const simd::Bytes flip = simd::splat8(0x80);
  // Unsigned x - 'a' < 26, as a signed comparison of x - 'a' - 128.
  const simd::Bytes letter = simd::less8(simd::bit_xor(simd::sub8(lower, simd::splat8('a')), flip),
                                         simd::splat8(-128 + 26));
  const simd::Bytes digit = simd::less8(simd::bit_xor(simd::sub8(bytes, simd::splat8('0')), flip),
                                        simd::splat8(-128 + 10));
  return simd::mask8(simd::bit_or(letter, digit));
}

// The word at `at` where words read as their own bytes: found and folded
// sixteen bytes at a time where the text has room for a load.
inline std::uint32_t read_word(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                               const unsigned char* match, std::size_t size, std::size_t at,
                               std::size_t& end) {
  if (size - at < 16) return read_word_bytes(index, alphabet, match, size, at, end);
  const simd::Bytes bytes = simd::load(match + at);
  const auto length = static_cast<unsigned>(std::countr_one(alphanumeric_bits(bytes)));
  if (length < 16) {
    end = at + length;
    return short_word_symbol(word_table(index), folded_head(bytes, length));
  }
  std::size_t next = at + 16;
  for (;;) {
    if (size - next < 16) {
      while (next < size && alphabet.in_word[match[next]]) ++next;
      break;
    }
    const auto run =
        static_cast<unsigned>(std::countr_one(alphanumeric_bits(simd::load(match + next))));
    next += run;
    if (run < 16) break;
  }
  end = next;
  if (next - at > TokenAutomaton::SHORT_WORD) {
    return long_word_symbol(index, alphabet, match + at, next - at);
  }
  return short_word_symbol(word_table(index), simd::bit_or(bytes, simd::splat8(0x20)));
}

}  // namespace keyswap::token_detail
