// Reading a text with the search over tokens: words found and looked up a
// block at a time at the root, the automaton stepped token by token from
// the tokens that begin keywords.

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "dictionary/ascii.h"
#include "search/simd.h"
#include "search/token_automaton.h"
#include "search/token_words.h"

namespace keyswap {

namespace {

using namespace token_detail;

// The word table as the lookups read it, held in registers.
struct WordTable {
  const TokenAutomaton::WordHead* heads;
  const std::uint32_t* symbols;
  std::uint64_t mask;
};

WordTable word_table(const TokenAutomaton& index) {
  return WordTable{index.heads.data(), index.word_symbol.data(), index.bucket_mask};
}

// A word of the keywords not in its home bucket, looked for further on: it
// is in the first bucket with a free slot or before it.
[[gnu::noinline]] std::uint32_t look_further(WordTable table, std::uint64_t low, std::uint64_t high,
                                             std::size_t bucket) {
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

// The table of words that begin keywords as the first pass reads it.
struct RootTable {
  const std::uint16_t* prints;
  const std::uint8_t* spilled;
  std::uint64_t mask;
};

RootTable root_table(const TokenAutomaton& index) {
  return RootTable{index.root_print.data(), index.root_spilled.data(), index.root_mask};
}

// Bits 2i and 2i + 1 set where slot i of `bucket` holds `print`.
inline unsigned print_bits(RootTable table, std::size_t bucket, std::uint16_t print) {
  const simd::Bytes prints = simd::load(table.prints + TokenAutomaton::ROOT_SLOTS * bucket);
  const simd::Bytes same = simd::eq16(prints, simd::splat16(print));
  return simd::mask8(same);
}

// A print not in its home bucket, looked for further on: it is in the
// first bucket with a free slot or before it.
[[gnu::noinline]] std::uint32_t look_further_root(RootTable table, std::size_t bucket,
                                                  std::uint16_t print) {
  for (;;) {
    bucket = (bucket + 1) & table.mask;
    const unsigned found = print_bits(table, bucket, print);
    if (found != 0) {
      return static_cast<std::uint32_t>(TokenAutomaton::ROOT_SLOTS * bucket) +
             static_cast<std::uint32_t>(std::countr_zero(found) / 2) + 1;
    }
    if (print_bits(table, bucket, 0) != 0) return 0;
  }
}

// Where in the table of words that begin keywords the word of `key` may
// be, counted from 1 (0: it begins none): the slot whose print is the
// word's. A word of another print is surely not there; one whose print
// matches is compared whole afterwards (confirm_anchors), so only the few
// words that may begin keywords are read twice.
inline std::uint32_t root_candidate(RootTable table, std::uint64_t low, std::uint64_t high) {
  const std::uint64_t hash = short_hash(low, high);
  const std::size_t bucket = hash & table.mask;
  const std::uint16_t print = root_print(hash);
  const unsigned found = print_bits(table, bucket, print);
  // Whether a word was found is random, so it is not branched on: only a
  // miss in a bucket that spilled, which is rare, takes a branch.
  const unsigned spilled_miss = static_cast<unsigned>(found == 0) & table.spilled[bucket];
  if (spilled_miss != 0) [[unlikely]] {
    return look_further_root(table, bucket, print);
  }
  const auto slot = static_cast<std::uint32_t>(TokenAutomaton::ROOT_SLOTS * bucket) +
                    static_cast<std::uint32_t>(std::countr_zero(found | 0x10000U) / 2) + 1;
  // All ones when found, as an integer, so that no branch is made of it.
  const std::uint32_t hit = 0U - static_cast<std::uint32_t>(found != 0);
  return slot & hit;
}

// FF for the first n bytes of a 16-byte load from KEEP + 16 - n.
alignas(16) constexpr unsigned char KEEP[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The key of a word of `length` (at most SHORT_WORD) bytes, loaded with
// what follows it: folded by setting the case bit (which digits have
// already) and cut after its end.
inline simd::Bytes folded_head(simd::Bytes bytes, std::size_t length) {
  const simd::Bytes keep = simd::load(KEEP + 16 - length);
  return simd::bit_and(simd::bit_or(bytes, simd::splat8(0x20)), keep);
}

// The low half of the key of the pair of a byte that begins keywords and
// the word after it, given the two folded as a word's head and the byte's
// symbol: that symbol in place of the byte's folded form.
inline std::uint64_t pair_key_low(simd::Bytes head, std::uint8_t symbol) {
  return (simd::low64(head) & ~std::uint64_t{0xFF}) | symbol;
}

// A word longer than SHORT_WORD, folded byte by byte.
std::uint32_t long_word_symbol(const TokenAutomaton& index, const TokenAlphabet& alphabet,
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
std::uint32_t read_word_bytes(const TokenAutomaton& index, const TokenAlphabet& alphabet,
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
unsigned alphanumeric_bits(simd::Bytes bytes) {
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

enum class Walk { output, root, end };

// Reads token after token from `next` in `state`, until one after which a
// keyword ends, or (with `until_root`) one that leaves the automaton at its
// root, or the end of what may be read.
template <bool UNMAPPED>
Walk walk_tokens(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                 const unsigned char* match, std::size_t size, std::size_t scan_end,
                 bool until_root, std::size_t& next, std::uint32_t& state) {
  const std::uint32_t* root_next = index.root_next.data();
  const std::uint32_t* first_output = index.first_output.data();
  for (;;) {
    if (state == 0) {
      if (until_root) return Walk::root;
      while (next < scan_end && alphabet.passed_at_root[match[next]]) ++next;
    }
    if (next >= scan_end) return Walk::end;
    const unsigned char byte = match[next];
    std::uint32_t symbol;
    if (alphabet.in_word[byte]) {
      std::size_t end;
      symbol = UNMAPPED ? read_word(index, alphabet, match, size, next, end)
                        : read_word_bytes(index, alphabet, match, size, next, end);
      if (end > scan_end) return Walk::end;
      next = end;
    } else {
      symbol = alphabet.symbol[byte];
      ++next;
    }
    if (symbol == TokenAutomaton::UNKNOWN) {
      state = 0;
      continue;
    }
    state = state == 0 ? root_next[symbol] : step(index, state, symbol);
    if (first_output[state] != 0) return Walk::output;
  }
}

// How the first pass looks for the bytes outside words that begin
// keywords: not at all, as one byte, as up to MAX_STARTERS bytes (the
// slots beyond them repeating the first, so that all are compared with no
// loop), or as every byte outside words but the common ones that begin
// none (TokenAlphabet::starters).
enum class Starters { none, one, several, many };

// The bytes that begin keywords, each in every byte of a vector: set up
// once before a block's chunks, since the loop's stores could otherwise
// change the alphabet for all the compiler knows, and it would load and
// spread them again for every sixteen bytes.
struct StarterVectors {
  simd::Bytes bytes[TokenAlphabet::MAX_STARTERS];
};

StarterVectors starter_vectors(const TokenAlphabet& alphabet) {
  StarterVectors vectors;
  for (std::size_t i = 0; i < TokenAlphabet::MAX_STARTERS; ++i) {
    vectors.bytes[i] = simd::splat8(alphabet.starters[i]);
  }
  return vectors;
}

// Bit i set where byte i of `bytes` is one of the bytes that begin
// keywords (with many of them, may begin one), given the bytes' letters and
// digits `words`.
template <Starters STARTERS>
unsigned starter_bits(const StarterVectors& starters, simd::Bytes bytes, unsigned words) {
  if constexpr (STARTERS == Starters::none) {
    return 0;
  } else if constexpr (STARTERS == Starters::many) {
    simd::Bytes common = simd::eq8(bytes, starters.bytes[0]);
    for (std::size_t i = 1; i < TokenAlphabet::MAX_STARTERS; ++i) {
      common = simd::bit_or(common, simd::eq8(bytes, starters.bytes[i]));
    }
    return ~(words | simd::mask8(common)) & 0xFFFFU;
  } else {
    simd::Bytes any = simd::eq8(bytes, starters.bytes[0]);
    if constexpr (STARTERS == Starters::several) {
      for (std::size_t i = 1; i < TokenAlphabet::MAX_STARTERS; ++i) {
        any = simd::bit_or(any, simd::eq8(bytes, starters.bytes[i]));
      }
    }
    return simd::mask8(any);
  }
}

// A chunk's letters and digits, and its bytes that begin keywords, one bit
// each, from one load of each sixteen bytes.
struct ChunkBits {
  std::uint64_t words;
  std::uint64_t starters;
};

template <Starters STARTERS>
ChunkBits chunk_bits(const StarterVectors& starters, const unsigned char* at) {
  ChunkBits bits{0, 0};
  for (std::size_t part = 0; part < 4; ++part) {
    const simd::Bytes bytes = simd::load(at + 16 * part);
    const unsigned words = alphanumeric_bits(bytes);
    bits.words |= std::uint64_t{words} << (16 * part);
    bits.starters |= std::uint64_t{starter_bits<STARTERS>(starters, bytes, words)} << (16 * part);
  }
  return bits;
}

// The first pass notes for each token that may begin a keyword either a
// candidate slot of the table of words that begin keywords (counted from
// 1) or, marked so, the state the token leads to; 0 for one that begins
// none, which is not kept.
constexpr std::uint32_t CONFIRMED = 0x80000000U;

std::uint32_t confirmed(std::uint32_t state) { return state != 0 ? state | CONFIRMED : 0; }

// The symbol of a short word, from the word table.
[[gnu::noinline]] std::uint32_t look_up_whole(const TokenAutomaton& index, simd::Bytes key) {
  return short_word_symbol(word_table(index), key);
}

// The second pass: each candidate compared whole with the word in its slot,
// and each anchor given the state it leads to; only those that lead
// somewhere are kept. Two words in one bucket may share a print, so a
// candidate that is not the word in its slot may still be another in the
// bucket: such a word, as rare as a print matched by chance, is looked up
// whole in the word table.
std::size_t confirm_anchors(const TokenAutomaton& index, const unsigned char* block,
                            TokenCursor::Anchor* anchors, std::size_t count) {
  const TokenAutomaton::WordHead* keys = index.root_key.data();
  const std::uint32_t* states = index.root_state.data();
  const std::uint32_t* words = index.root_word.data();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const TokenCursor::Anchor anchor = anchors[i];
    std::uint32_t state = anchor.state & ~CONFIRMED;
    if ((anchor.state & CONFIRMED) == 0) {
      const std::uint32_t word = words[anchor.state - 1];
      const simd::Bytes bytes = simd::load(block + anchor.start);
      const simd::Bytes key = folded_head(bytes, anchor.end - anchor.start);
      const simd::Bytes head = simd::load(keys + word);
      state = states[word];
      if (simd::mask8(simd::eq8(key, head)) != 0xFFFF) [[unlikely]] {
        state = index.root_next[look_up_whole(index, key)];
      }
    }
    anchors[kept] = {anchor.start, anchor.end, state};
    kept += state != 0 ? 1 : 0;
  }
  return kept;
}

// Where the first pass over a block stands.
struct AnchorFill {
  std::size_t chunk;    // the next chunk of 64 bytes
  std::uint64_t carry;  // 1 when the byte before it is in a word
  std::size_t count;    // anchors kept so far
};

// The length of the word beginning at bit `bit` of a chunk whose letters
// and digits are `words`, those of the chunk after it `next_words`.
inline unsigned word_length(std::uint64_t words, std::uint64_t next_words, unsigned bit) {
  return static_cast<unsigned>(std::countr_one((words >> bit) | ((next_words << 1) << (63 - bit))));
}

// The tokens of one chunk that the sieve passed: the text, the chunk's place, the
// tokens, those of them that are bytes which begin keywords, and the
// letters and digits of the chunk and of the one after it.
struct PassedTokens {
  const unsigned char* text;
  std::size_t chunk;
  std::uint64_t passed;
  std::uint64_t starters;
  std::uint64_t words;
  std::uint64_t next_words;
};

// What the first pass keeps for a byte at bit `bit` (below 63) that begins
// keywords and whose pairs the root table holds, given how it holds them:
// the state after it and the word right after it, looked up as one key,
// where the table has the pair (and `end` then after the word); nothing
// where the table holds all its pairs and the next token is in none; else
// the state of the byte alone.
[[gnu::always_inline]] inline std::uint32_t follow_starter(
    const TokenAutomaton& index, const TokenAlphabet& alphabet, RootTable roots,
    const PassedTokens& tokens, unsigned bit, std::size_t at, unsigned pairs, std::size_t& end) {
  const unsigned char* match = tokens.text;
  const std::uint8_t symbol = alphabet.symbol[match[at]];
  const std::uint32_t alone = confirmed(index.root_next[symbol]);
  const bool complete = (pairs & TokenAutomaton::COMPLETE_PAIRS) != 0;
  if (((tokens.words >> (bit + 1)) & 1) == 0) return complete ? 0 : alone;
  const unsigned length = word_length(tokens.words, tokens.next_words, bit + 1);
  if (length >= TokenAutomaton::SHORT_WORD) return alone;
  const simd::Bytes key = folded_head(simd::load(match + at), length + 1);
  const std::uint64_t low = pair_key_low(key, symbol);
  const std::uint64_t high = simd::high64(key);
  const std::uint32_t slot = root_candidate(roots, low, high);
  if (slot != 0) {
    // Compared whole at once, pairs being few: a pair whose print matched
    // another key's is taken for the byte alone, which is never wrong.
    const std::uint32_t word = index.root_word[slot - 1];
    const TokenAutomaton::WordHead& head = index.root_key[word];
    if (head.low == low && head.high == high) {
      end = at + 1 + length;
      return index.root_state[word] | CONFIRMED;
    }
    return alone;
  }
  return complete ? 0 : alone;
}

// Looks up the tokens the sieve passed and keeps, as anchors, those that
// may begin keywords. A token's place among the anchors is counted whether
// it leads anywhere or not, and only the count of those that do moves on,
// so no branch depends on a lookup.
template <bool WITH_STARTERS>
[[gnu::always_inline]] inline std::size_t look_up_passed(
    const TokenAutomaton& index, const TokenAlphabet& alphabet, const unsigned char* match,
    std::size_t size, std::size_t from, const PassedTokens& tokens, TokenCursor::Anchor* anchors,
    std::size_t count) {
  const std::uint32_t* root_next = index.root_next.data();
  const RootTable roots = root_table(index);
  for (std::uint64_t left = tokens.passed; left != 0; left &= left - 1) {
    const auto bit = static_cast<unsigned>(std::countr_zero(left));
    const std::size_t at = tokens.chunk + bit;
    std::uint32_t found;
    std::size_t end;
    if (WITH_STARTERS && ((tokens.starters >> bit) & 1) != 0) {
      const unsigned char symbol = alphabet.symbol[match[at]];
      found = confirmed(root_next[symbol]);
      end = at + 1;
      const unsigned pairs = found != 0 && bit < 63 ? index.starter_pairs[symbol] : 0;
      if (pairs != 0) found = follow_starter(index, alphabet, roots, tokens, bit, at, pairs, end);
    } else {
      const unsigned length = word_length(tokens.words, tokens.next_words, bit);
      if (length > TokenAutomaton::SHORT_WORD) [[unlikely]] {
        found = confirmed(root_next[read_word(index, alphabet, match, size, at, end)]);
      } else {
        const simd::Bytes key = folded_head(simd::load(match + at), length);
        found = root_candidate(roots, simd::low64(key), simd::high64(key));
        end = at + length;
      }
    }
    anchors[count] = {static_cast<std::uint32_t>(at - from), static_cast<std::uint32_t>(end - from),
                      found};
    count += found != 0 ? 1 : 0;
  }
  return count;
}

// The part of the first pass that most of a text takes: the chunks from
// which the text has 128 bytes more, so that the chunk after each measures
// the words running into it and every short word can be loaded whole.
// Kept apart from the rest of the pass, with few values live, so that they
// all stay in registers.
template <Starters STARTERS>
void fill_full_chunks(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                      const unsigned char* match, std::size_t size, std::size_t from,
                      std::size_t to, TokenCursor::Anchor* anchors, AnchorFill& fill) {
  const std::uint32_t* sieve = index.root_sieve.data();
  std::size_t chunk = fill.chunk;
  std::uint64_t carry = fill.carry;
  std::size_t count = fill.count;
  const StarterVectors starter_set = starter_vectors(alphabet);
  const ChunkBits first = chunk_bits<STARTERS>(starter_set, match + chunk);
  std::uint64_t words = first.words;
  std::uint64_t starters = first.starters;
  for (; chunk < to && size - chunk >= 128; chunk += 64) {
    const ChunkBits next = chunk_bits<STARTERS>(starter_set, match + chunk + 64);
    const std::uint64_t next_words = next.words;
    const std::uint64_t valid =
        to - chunk >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to - chunk)) - 1;
    const std::uint64_t word_starts = words & ~((words << 1) | carry) & valid;
    const std::uint64_t starter_starts = starters & valid;
    carry = words >> 63;
    // First the sieve takes out most words that begin no keyword, with no
    // branch on which: only those it passes are looked up.
    std::uint64_t passed = starter_starts;
    for (std::uint64_t left = word_starts; left != 0; left &= left - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(left));
      const unsigned length = word_length(words, next_words, bit);
      const unsigned first = match[chunk + bit];
      const unsigned second = match[chunk + bit + 1] & (0U - static_cast<unsigned>(length > 1));
      const std::uint32_t lengths = sieve[sieve_cell(first, second)];
      passed |= std::uint64_t{(lengths >> std::min(length, SIEVE_LONGEST)) & 1U} << bit;
    }
    const PassedTokens tokens{match, chunk, passed, starter_starts, words, next_words};
    // Few chunks hold a byte that begins keywords; the rest look up words
    // only.
    if (STARTERS != Starters::none && starter_starts != 0) [[unlikely]] {
      count = look_up_passed<true>(index, alphabet, match, size, from, tokens, anchors, count);
    } else {
      count = look_up_passed<false>(index, alphabet, match, size, from, tokens, anchors, count);
    }
    words = next_words;
    starters = next.starters;
  }
  fill = AnchorFill{chunk, carry, count};
}

// The chunks from which the text has 128 bytes more, with the bytes that
// begin keywords looked for as the dictionary needs.
void fill_full_chunks(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                      const unsigned char* match, std::size_t size, std::size_t from,
                      std::size_t to, TokenCursor::Anchor* anchors, AnchorFill& fill) {
  switch (alphabet.starter_count) {
    case 0:
      return fill_full_chunks<Starters::none>(index, alphabet, match, size, from, to, anchors,
                                              fill);
    case 1:
      return fill_full_chunks<Starters::one>(index, alphabet, match, size, from, to, anchors, fill);
    case 2:
    case 3:
    case TokenAlphabet::MAX_STARTERS:
      return fill_full_chunks<Starters::several>(index, alphabet, match, size, from, to, anchors,
                                                 fill);
    default:
      return fill_full_chunks<Starters::many>(index, alphabet, match, size, from, to, anchors,
                                              fill);
  }
}

// The first pass over a block at the root: every token there that begins a
// keyword (a word the keywords begin with, or such a byte), with the state
// it leads to. Words are found 64 bytes at a time from masks of the bytes
// that are letters or digits and of those that begin keywords, and all of
// the block's words are looked up before the automaton looks at any, so the
// lookups, independent of each other, overlap, and the automaton visits
// only the tokens that matter.
void fill_anchors(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                  const unsigned char* match, std::size_t size, std::size_t scan_end,
                  TokenCursor& cursor) {
  const std::uint32_t* root_next = index.root_next.data();
  TokenCursor::Anchor* anchors = cursor.anchors.data();
  const std::size_t from = cursor.next;
  const std::size_t to = std::min(from + TokenCursor::BLOCK, scan_end);
  // The block begins on a token edge, not inside a word.
  AnchorFill fill{from, 0, 0};
  if (size - from >= 128) fill_full_chunks(index, alphabet, match, size, from, to, anchors, fill);
  std::size_t count = fill.count;
  auto add = [&](std::size_t at, std::size_t end, std::uint32_t symbol) {
    anchors[count] = {static_cast<std::uint32_t>(at - from), static_cast<std::uint32_t>(end - from),
                      confirmed(root_next[symbol])};
    count += root_next[symbol] != 0 ? 1 : 0;
  };
  // The last bytes of the text, one at a time.
  std::uint64_t carry = fill.carry;
  for (std::size_t at = fill.chunk; at < to; ++at) {
    const bool in_word = alphabet.in_word[match[at]];
    if (in_word && carry == 0) {
      std::size_t end;
      const std::uint32_t symbol = read_word(index, alphabet, match, size, at, end);
      add(at, end, symbol);
    }
    if (!in_word && !alphabet.passed_at_root[match[at]]) {
      add(at, at + 1, alphabet.symbol[match[at]]);
    }
    carry = in_word ? 1 : 0;
  }
  // The block's words reach to the end of the one its last byte is in.
  std::size_t reached = to;
  if (to > from && alphabet.in_word[match[to - 1]]) {
    while (reached < size && alphabet.in_word[match[reached]]) ++reached;
  }
  cursor.anchor_count = confirm_anchors(index, match + from, anchors, count);
  cursor.anchor_next = 0;
  cursor.block = from;
  cursor.block_end = reached;
}

// Notes a stop of the search after the token just read; true once the
// cursor holds as many as it can.
bool record_stop(TokenCursor& cursor, std::size_t& found) {
  cursor.stops[found++] = TokenCursor::Stop{cursor.next, cursor.state};
  return found == TokenCursor::MAX_STOPS;
}

template <bool UNMAPPED>
std::size_t run_tokens_as(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                          const unsigned char* match, std::size_t size, std::size_t scan_end,
                          TokenCursor& cursor) {
  const std::uint32_t* first_output = index.first_output.data();
  const bool blocks = UNMAPPED;
  std::size_t found = 0;
  for (;;) {
    // A state with no edges steps as its failure state does, and its
    // keywords have been reported: most keywords end in such a state whose
    // failure is the root, and the search goes straight back to the block.
    while (cursor.state != 0 &&
           index.edge_begin[cursor.state] == index.edge_begin[cursor.state + 1]) {
      cursor.state = index.failure[cursor.state];
    }
    if (cursor.state != 0 || !blocks) {
      switch (walk_tokens<UNMAPPED>(index, alphabet, match, size, scan_end, blocks, cursor.next,
                                    cursor.state)) {
        case Walk::output:
          if (record_stop(cursor, found)) return found;
          continue;
        case Walk::end: return found;
        case Walk::root: break;
      }
    }
    if (cursor.anchor_next == cursor.anchor_count) {
      cursor.next = std::max(cursor.next, cursor.block_end);
      if (cursor.next >= scan_end) return found;
      fill_anchors(index, alphabet, match, size, scan_end, cursor);
      continue;
    }
    const TokenCursor::Anchor anchor = cursor.anchors[cursor.anchor_next++];
    const std::size_t start = cursor.block + anchor.start;
    if (start < cursor.next) continue;  // read already, beyond the root
    const std::size_t end = cursor.block + anchor.end;
    if (end > scan_end) {
      cursor.next = start;
      cursor.anchor_next = cursor.anchor_count = 0;
      return found;
    }
    cursor.next = end;
    if ((anchor.state & TokenAutomaton::LEAF) != 0) {
      // The word is a keyword that no other goes on from: the search stays
      // at the root, as the state's failure would take it back there.
      cursor.stops[found++] = TokenCursor::Stop{end, anchor.state};
      if (found == TokenCursor::MAX_STOPS) return found;
      continue;
    }
    cursor.state = anchor.state;
    if (first_output[cursor.state] != 0 && record_stop(cursor, found)) return found;
  }
}

}  // namespace

void token_alphabet(const TokenAutomaton& index, const std::array<unsigned char, 256>* map,
                    TokenAlphabet& alphabet) {
  alphabet.unmapped_words = true;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned char seen = map == nullptr ? static_cast<unsigned char>(byte) : (*map)[byte];
    const bool in_word = is_alphanumeric(seen);
    alphabet.in_word[byte] = in_word;
    alphabet.folded[byte] = ascii_lower(seen);
    alphabet.symbol[byte] =
        in_word ? static_cast<std::uint8_t>(TokenAutomaton::UNKNOWN) : index.byte_symbol[seen];
    alphabet.passed_at_root[byte] = !in_word && index.root_next[alphabet.symbol[byte]] == 0;
    const bool as_stored = in_word == is_alphanumeric(static_cast<unsigned char>(byte)) &&
                           (!in_word || alphabet.folded[byte] == (byte | 0x20));
    alphabet.unmapped_words = alphabet.unmapped_words && as_stored;
  }
  alphabet.starter_count = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (alphabet.in_word[byte] || alphabet.passed_at_root[byte]) continue;
    if (alphabet.starter_count < TokenAlphabet::MAX_STARTERS) {
      alphabet.starters[alphabet.starter_count] = static_cast<unsigned char>(byte);
    }
    ++alphabet.starter_count;
  }
  if (alphabet.starter_count > TokenAlphabet::MAX_STARTERS) {
    // A letter in a slot matches nothing the pass keeps: its bit is a word's.
    alphabet.starters.fill('a');
    std::size_t slot = 0;
    for (const unsigned char common : {' ', '\n', ',', '\0'}) {
      if (alphabet.passed_at_root[common]) alphabet.starters[slot++] = common;
    }
    return;
  }
  for (std::size_t i = alphabet.starter_count; i < TokenAlphabet::MAX_STARTERS; ++i) {
    alphabet.starters[i] = alphabet.starters[0];
  }
}

void first_token(const TokenAlphabet& alphabet, const unsigned char* match, std::size_t size,
                 std::size_t begin, TokenCursor& cursor) {
  std::size_t next = begin;
  if (begin > 0 && alphabet.in_word[match[begin - 1]]) {
    while (next < size && alphabet.in_word[match[next]]) ++next;
  }
  cursor.next = next;
  cursor.state = 0;
  cursor.anchor_count = cursor.anchor_next = 0;
  cursor.block = cursor.block_end = 0;
}

std::size_t run_tokens(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                       const unsigned char* match, std::size_t size, std::size_t scan_end,
                       TokenCursor& cursor) {
  return alphabet.unmapped_words
             ? run_tokens_as<true>(index, alphabet, match, size, scan_end, cursor)
             : run_tokens_as<false>(index, alphabet, match, size, scan_end, cursor);
}

}  // namespace keyswap
