// The first pass over a block of text at the root: the words and the bytes
// that begin keywords found 64 bytes at a time, all the words looked up at
// once in the table of words that begin keywords, and each candidate then
// confirmed.

#include "search/token_first_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "search/simd.h"
#include "search/token_lookup.h"

namespace keyswap::token_detail {

namespace {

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

// The low half of the key of the pair of a byte that begins keywords and
// the word after it, given the two folded as a word's head and the byte's
// symbol: that symbol in place of the byte's folded form.
inline std::uint64_t pair_key_low(simd::Bytes head, std::uint8_t symbol) {
  return (simd::low64(head) & ~std::uint64_t{0xFF}) | symbol;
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
  // The length of the word beginning at each bit the sieve looked at.
  const std::uint8_t* lengths;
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

// Looks up the tokens the sieve passed in a chunk that holds bytes which
// begin keywords, and keeps, as anchors, those that may begin keywords. A
// token's place among the anchors is counted whether it leads anywhere or
// not, and only the count of those that do moves on, so no branch depends
// on a lookup.
std::size_t look_up_passed(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                           const unsigned char* match, std::size_t size, std::size_t from,
                           const PassedTokens& tokens, TokenCursor::Anchor* anchors,
                           std::size_t count) {
  const std::uint32_t* root_next = index.root_next.data();
  const RootTable roots = root_table(index);
  for (std::uint64_t left = tokens.passed; left != 0; left &= left - 1) {
    const auto bit = static_cast<unsigned>(std::countr_zero(left));
    const std::size_t at = tokens.chunk + bit;
    std::uint32_t found;
    std::size_t end;
    if (((tokens.starters >> bit) & 1) != 0) {
      const unsigned char symbol = alphabet.symbol[match[at]];
      found = confirmed(root_next[symbol]);
      end = at + 1;
      const unsigned pairs = found != 0 && bit < 63 ? index.starter_pairs[symbol] : 0;
      if (pairs != 0) found = follow_starter(index, alphabet, roots, tokens, bit, at, pairs, end);
    } else {
      const unsigned length = tokens.lengths[bit];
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

// The length of the word that begins at `bit` of a chunk, the next of
// the chunk's words in order, given the ends of those words not yet
// measured (taken off as they are) and how far the chunk's last word runs
// on into the next chunk.
inline unsigned next_length(std::uint64_t& ends_left, unsigned bit, unsigned run_on) {
  const unsigned tail = ends_left != 0 ? 1 : run_on;
  const unsigned length = static_cast<unsigned>(std::countr_zero(ends_left)) - bit + tail;
  ends_left &= ends_left - 1;
  return length;
}

// The sieve by the cells of a word's first two bytes, each with a bit per
// length.
struct CellSieve {
  const std::uint32_t* cells;

  explicit CellSieve(const TokenAutomaton& index) : cells(index.root_sieve.data()) {}

  // 1 where the sieve passes the word of `length` bytes at `word`, else 0.
  [[nodiscard]] unsigned passes(const unsigned char* word, unsigned length) const {
    const auto pair = static_cast<std::uint16_t>(word[0] | (word[1] << 8));
    const std::uint32_t cell = cells[sieve_cell_of_pair(pair)];
    return (cell >> std::min(length, SIEVE_LONGEST)) & 1U;
  }
};

// The sieve by the filter's bit for a word's key.
struct BitFilter {
  const std::uint64_t* bits;
  unsigned shift;

  explicit BitFilter(const TokenAutomaton& index)
      : bits(index.root_filter.data()), shift(index.root_filter_shift) {}

  // The same, for a word whose text goes on for at least four bytes.
  [[nodiscard]] unsigned passes(const unsigned char* word, unsigned length) const {
    const std::uint32_t first_four =
        static_cast<std::uint32_t>(word[0]) | (static_cast<std::uint32_t>(word[1]) << 8) |
        (static_cast<std::uint32_t>(word[2]) << 16) | (static_cast<std::uint32_t>(word[3]) << 24);
    const std::uint64_t bit = filter_mix(first_four, length) >> shift;
    return static_cast<unsigned>(bits[bit >> 6] >> (bit & 63)) & 1U;
  }
};

// A word the sieve passed, by its place from the block's start.
struct PassedWord {
  std::uint32_t at;
  std::uint32_t length;
};

// The most words a block holds, and one more: each word is written to the
// list before the sieve says whether it stays.
constexpr std::size_t MAX_PASSED = TokenCursor::BLOCK / 2 + 1;

// Looks up the words the sieve passed, in one loop over all the chunks
// that listed them, rather than one loop a chunk whose end the processor
// cannot foresee; keeps them as look_up_passed does.
[[gnu::always_inline]] inline std::size_t look_up_listed(
    const TokenAutomaton& index, const TokenAlphabet& alphabet, const unsigned char* match,
    std::size_t size, std::size_t from, const PassedWord* listed, std::size_t listed_count,
    TokenCursor::Anchor* anchors, std::size_t count) {
  const std::uint32_t* root_next = index.root_next.data();
  const RootTable roots = root_table(index);
  for (std::size_t i = 0; i < listed_count; ++i) {
    const std::size_t at = from + listed[i].at;
    const unsigned length = listed[i].length;
    std::uint32_t found;
    std::size_t end;
    if (length > TokenAutomaton::SHORT_WORD) [[unlikely]] {
      found = confirmed(root_next[read_word(index, alphabet, match, size, at, end)]);
    } else {
      const simd::Bytes key = folded_head(simd::load(match + at), length);
      found = root_candidate(roots, simd::low64(key), simd::high64(key));
      end = at + length;
    }
    anchors[count] = {listed[i].at, static_cast<std::uint32_t>(end - from), found};
    count += found != 0 ? 1 : 0;
  }
  return count;
}

// The part of the first pass that most of a text takes: the chunks from
// which the text has 128 bytes more, so that the chunk after each measures
// the words running into it and every short word can be loaded whole.
// Kept apart from the rest of the pass, with few values live, so that they
// all stay in registers.
template <Starters STARTERS, typename Sieve>
void fill_full_chunks(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                      const unsigned char* match, std::size_t size, std::size_t from,
                      std::size_t to, TokenCursor::Anchor* anchors, AnchorFill& fill) {
  const Sieve sieve(index);
  std::size_t chunk = fill.chunk;
  std::uint64_t carry = fill.carry;
  std::size_t count = fill.count;
  const StarterVectors starter_set = starter_vectors(alphabet);
  std::uint8_t lengths[64];
  PassedWord listed[MAX_PASSED];
  std::size_t listed_count = 0;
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
    // The last byte of each word that ends in the chunk, taken in step
    // with the starts: the first end belongs to a word begun before the
    // chunk when one runs into it. A start with no end left is of the word
    // that runs on into the next chunk, for as many bytes as that one's
    // letters and digits begin with.
    const std::uint64_t ends = words & ~((words >> 1) | (next_words << 63));
    std::uint64_t ends_left = ends & (ends - (words & carry));
    const auto run_on = static_cast<unsigned>(std::countr_one(next_words));
    carry = words >> 63;
    // First the sieve takes out most words that begin no keyword, with no
    // branch on which: only those it passes are looked up. Few chunks hold
    // a byte that begins keywords: the words listed before such a chunk are
    // looked up, then the chunk's own tokens, in text order.
    if (STARTERS != Starters::none && starter_starts != 0) [[unlikely]] {
      count =
          look_up_listed(index, alphabet, match, size, from, listed, listed_count, anchors, count);
      listed_count = 0;
      std::uint64_t passed = starter_starts;
      for (std::uint64_t left = word_starts; left != 0; left &= left - 1) {
        const auto bit = static_cast<unsigned>(std::countr_zero(left));
        const unsigned length = next_length(ends_left, bit, run_on);
        lengths[bit] = static_cast<std::uint8_t>(length);
        passed |= std::uint64_t{sieve.passes(match + chunk + bit, length)} << bit;
      }
      const PassedTokens tokens{match, chunk, passed, starter_starts, words, next_words, lengths};
      count = look_up_passed(index, alphabet, match, size, from, tokens, anchors, count);
    } else {
      for (std::uint64_t left = word_starts; left != 0; left &= left - 1) {
        const auto bit = static_cast<unsigned>(std::countr_zero(left));
        const unsigned length = next_length(ends_left, bit, run_on);
        listed[listed_count] = {static_cast<std::uint32_t>(chunk + bit - from), length};
        listed_count += sieve.passes(match + chunk + bit, length);
      }
    }
    words = next_words;
    starters = next.starters;
  }
  count = look_up_listed(index, alphabet, match, size, from, listed, listed_count, anchors, count);
  fill = AnchorFill{chunk, carry, count};
}

// The same with the bytes that begin keywords looked for as the dictionary
// needs.
template <typename Sieve>
void fill_full_chunks_sieved(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                             const unsigned char* match, std::size_t size, std::size_t from,
                             std::size_t to, TokenCursor::Anchor* anchors, AnchorFill& fill) {
  switch (alphabet.starter_count) {
    case 0:
      return fill_full_chunks<Starters::none, Sieve>(index, alphabet, match, size, from, to,
                                                     anchors, fill);
    case 1:
      return fill_full_chunks<Starters::one, Sieve>(index, alphabet, match, size, from, to, anchors,
                                                    fill);
    case 2:
    case 3:
    case TokenAlphabet::MAX_STARTERS:
      return fill_full_chunks<Starters::several, Sieve>(index, alphabet, match, size, from, to,
                                                        anchors, fill);
    default:
      return fill_full_chunks<Starters::many, Sieve>(index, alphabet, match, size, from, to,
                                                     anchors, fill);
  }
}

// The chunks from which the text has 128 bytes more, through the sieve the
// dictionary was given.
void fill_full_chunks(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                      const unsigned char* match, std::size_t size, std::size_t from,
                      std::size_t to, TokenCursor::Anchor* anchors, AnchorFill& fill) {
  if (index.root_filter.empty()) {
    return fill_full_chunks_sieved<CellSieve>(index, alphabet, match, size, from, to, anchors,
                                              fill);
  }
  fill_full_chunks_sieved<BitFilter>(index, alphabet, match, size, from, to, anchors, fill);
}

}  // namespace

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

}  // namespace keyswap::token_detail
