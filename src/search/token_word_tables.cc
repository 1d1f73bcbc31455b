// The word table of the search over tokens, and the table of the short
// words (and of the pairs of a byte and a word) that begin keywords, with
// its sieve.

#include "search/token_build.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#include <vector>

#include "platform/memory_hints.h"

namespace keyswap::token_detail {

namespace {

void add_short_word(TokenAutomaton& index, const TokenAutomaton::WordHead& head, std::uint64_t hash,
                    std::uint32_t symbol) {
  const std::size_t home = hash & index.bucket_mask;
  for (std::size_t bucket = home;; bucket = (bucket + 1) & index.bucket_mask) {
    for (std::size_t slot = 2 * bucket; slot < 2 * bucket + 2; ++slot) {
      if (index.heads[slot].low != 0) continue;
      index.heads[slot] = head;
      index.word_symbol[slot] |= symbol;
      if (bucket != home) index.word_symbol[2 * home] |= TokenAutomaton::OVERFLOWED;
      return;
    }
  }
}

void add_long_word(TokenAutomaton& index, std::string_view word, std::uint64_t hash,
                   std::uint32_t symbol) {
  std::size_t at = hash & index.long_mask;
  while (index.long_words[at].length != 0) at = (at + 1) & index.long_mask;
  index.long_words[at] = {hash, static_cast<std::uint32_t>(index.long_text.size()),
                          static_cast<std::uint32_t>(word.size()), symbol};
  index.long_text.append(word);
}

// What the first pass keeps for a word that begins keywords: the state it
// leads to from the root, or the entry of its keyword marked LEAF where no
// edge leaves that state (so the word is a keyword and no other goes on
// from it) and the entry's number leaves the mark free.
std::uint32_t root_state_of(const TokenAutomaton& index, std::uint32_t symbol) {
  const std::uint32_t state = index.root_next[symbol];
  const bool leaf = index.edge_begin[state] == index.edge_begin[state + 1];
  const std::uint32_t entry = index.entry[state];
  return leaf && entry < TokenAutomaton::LEAF ? entry | TokenAutomaton::LEAF : state;
}

void add_root_word(TokenAutomaton& index, const TokenAutomaton::WordHead& head, std::uint64_t hash,
                   std::uint32_t kept) {
  const std::size_t home = hash & index.root_mask;
  for (std::size_t bucket = home;; bucket = (bucket + 1) & index.root_mask) {
    for (std::size_t slot = TokenAutomaton::ROOT_SLOTS * bucket;
         slot < TokenAutomaton::ROOT_SLOTS * (bucket + 1); ++slot) {
      if (index.root_print[slot] != 0) continue;
      index.root_print[slot] = root_print(hash);
      index.root_word[slot] = static_cast<std::uint32_t>(index.root_key.size());
      index.root_key.push_back(head);
      index.root_state.push_back(kept);
      if (bucket != home) index.root_spilled[home] = 1;
      return;
    }
  }
}

bool begins_keyword(const TokenAutomaton& index, const WordNumbers& numbers, std::size_t number) {
  return numbers.words[number].length <= TokenAutomaton::SHORT_WORD &&
         index.root_next[TokenAutomaton::FIRST_WORD + number] != 0;
}

// Marks in the sieve the cell and length of a short word that begins a
// keyword, given as its two halves.
void sieve_word(TokenAutomaton& index, const TokenAutomaton::WordHead& head) {
  const auto first = static_cast<unsigned>(head.low & 0xFF);
  const auto second = static_cast<unsigned>((head.low >> 8) & 0xFF);
  const auto bytes = [](std::uint64_t half) {
    return static_cast<unsigned>((64 - std::countl_zero(half) + 7) / 8);
  };
  const unsigned length = head.high != 0 ? 8 + bytes(head.high) : bytes(head.low);
  if (length > 1) {
    index.root_sieve[sieve_cell(first, second)] |= std::uint32_t{1} << length;
    return;
  }
  // The byte after a word of one byte is whatever follows it in the text,
  // so such a word passes in every cell of its first byte.
  for (unsigned any = 0; any < 32; ++any) {
    index.root_sieve[sieve_cell(first, any)] |= std::uint32_t{1} << 1;
  }
}

// Sets the filter's bit for the key of `mix`.
void filter_mark(TokenAutomaton& index, std::uint64_t mix) {
  const std::uint64_t bit = mix >> index.root_filter_shift;
  index.root_filter[bit >> 6] |= std::uint64_t{1} << (bit & 63);
}

// Marks a short word that begins a keyword, given as its two halves, in
// the filter or the sieve, whichever the first pass reads.
void mark_root_word(TokenAutomaton& index, const TokenAutomaton::WordHead& head) {
  if (index.root_filter.empty()) return sieve_word(index, head);
  const auto bytes = [](std::uint64_t half) {
    return static_cast<unsigned>((64 - std::countl_zero(half) + 7) / 8);
  };
  const unsigned length = head.high != 0 ? 8 + bytes(head.high) : bytes(head.low);
  filter_mark(index, filter_mix(static_cast<std::uint32_t>(head.low), length));
}

// The state a byte outside words leads to from the root when the pairs of
// it and the word after it go in the table of words that begin keywords: no
// keyword is the byte alone, so the search notes nothing between the two.
std::uint32_t pair_starter_state(const TokenAutomaton& index, unsigned byte) {
  const std::uint32_t state = index.root_next[byte];
  return state != 0 && index.entry[state] == TokenAutomaton::NO_ENTRY ? state : 0;
}

// Whether the edge leads from a starter's state over a word short enough to
// share a key with the byte before it.
bool pairs_with_starter(const WordNumbers& numbers, const TokenAutomaton::Edge& edge) {
  return edge.symbol >= TokenAutomaton::FIRST_WORD &&
         numbers.words[edge.symbol - TokenAutomaton::FIRST_WORD].length <
             TokenAutomaton::SHORT_WORD;
}

// The pairs of a byte that begins keywords and a word after it, as the root
// table keeps them: the byte, then the word's bytes, and the state the two
// lead to. That state is kept as a LEAF entry only where its failure, the
// word's state from the root, is the root itself.
void add_root_pairs(TokenAutomaton& index, const WordNumbers& numbers) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::uint32_t starter = pair_starter_state(index, byte);
    if (starter == 0) continue;
    index.starter_pairs[byte] = TokenAutomaton::PAIRS | TokenAutomaton::COMPLETE_PAIRS;
    for (std::uint32_t e = index.edge_begin[starter]; e < index.edge_begin[starter + 1]; ++e) {
      const TokenAutomaton::Edge edge = index.edges[e];
      if (edge.symbol < TokenAutomaton::FIRST_WORD)
        index.starter_pairs[byte] = TokenAutomaton::PAIRS;
      if (!pairs_with_starter(numbers, edge)) continue;
      const TokenAutomaton::WordHead word =
          key_of(numbers.words[edge.symbol - TokenAutomaton::FIRST_WORD].word()).head;
      const TokenAutomaton::WordHead head{(word.low << 8) | byte,
                                          (word.high << 8) | (word.low >> 56)};
      const bool leaf = index.edge_begin[edge.child] == index.edge_begin[edge.child + 1] &&
                        index.root_next[edge.symbol] == 0 &&
                        index.entry[edge.child] < TokenAutomaton::LEAF;
      add_root_word(index, head, short_hash(head.low, head.high),
                    leaf ? index.entry[edge.child] | TokenAutomaton::LEAF : edge.child);
    }
  }
}

// The table of the short words that begin keywords, sized from the words
// and the root's row, and its sieve.
void start_root_words(TokenAutomaton& index, const WordNumbers& numbers) {
  const std::size_t words = numbers.words.size();
  std::size_t count = 0;
  for (std::size_t number = 0; number < words; ++number) {
    count += begins_keyword(index, numbers, number) ? 1 : 0;
  }
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::uint32_t starter = pair_starter_state(index, byte);
    if (starter == 0) continue;
    for (std::uint32_t e = index.edge_begin[starter]; e < index.edge_begin[starter + 1]; ++e) {
      count += pairs_with_starter(numbers, index.edges[e]) ? 1 : 0;
    }
  }
  // Two to four words a bucket of eight.
  const std::size_t buckets = std::max<std::size_t>(1, power_of_two_above(count + 1) / 4);
  reserve_huge(index.root_print, TokenAutomaton::ROOT_SLOTS * buckets);
  index.root_print.assign(TokenAutomaton::ROOT_SLOTS * buckets, 0);
  reserve_huge(index.root_word, TokenAutomaton::ROOT_SLOTS * buckets);
  index.root_word.assign(TokenAutomaton::ROOT_SLOTS * buckets, 0);
  reserve_huge(index.root_key, count);
  reserve_huge(index.root_state, count);
  index.root_spilled.assign(buckets, 0);
  index.root_mask = buckets - 1;
  if (count > FILTER_MOST_WORDS) {
    index.root_sieve.assign(SIEVE_CELLS, SIEVE_LONG_WORDS);
    return;
  }
  const std::size_t filter_bits =
      std::max<std::size_t>(std::size_t{1} << 12, power_of_two_above(FILTER_BITS_A_WORD * count));
  index.root_filter.assign(filter_bits / 64, 0);
  index.root_filter_shift = 64 - static_cast<unsigned>(std::countr_zero(filter_bits));
  // Every word longer than SHORT_WORD passes, as the sieve passes them.
  for (unsigned length = TokenAutomaton::SHORT_WORD + 1; length <= FILTER_LONGEST; ++length) {
    filter_mark(index, filter_mix(0, length));
  }
}

// The words go to random places in a table larger than the cache: each
// one's bucket is fetched this many words ahead, and its key kept until
// the word is filed.
constexpr std::size_t FETCH_AHEAD = 16;

}  // namespace

void fill_word_tables(TokenAutomaton& index, const WordNumbers& numbers) {
  const std::vector<NumberedWord>& words = numbers.words;
  std::size_t long_count = 0;
  for (const NumberedWord& word : words)
    long_count += word.length > TokenAutomaton::SHORT_WORD ? 1 : 0;
  const std::size_t buckets = power_of_two_above(words.size() - long_count + 1);
  reserve_huge(index.heads, 2 * buckets);
  index.heads.assign(2 * buckets, TokenAutomaton::WordHead{});
  reserve_huge(index.word_symbol, 2 * buckets);
  index.word_symbol.assign(2 * buckets, 0);
  index.bucket_mask = buckets - 1;
  const std::size_t long_slots = power_of_two_above(2 * long_count + 1);
  index.long_words.assign(long_slots, TokenAutomaton::LongWord{});
  index.long_mask = long_slots - 1;
  start_root_words(index, numbers);
  std::array<WordKey, FETCH_AHEAD> keys{};
  const auto fetch = [&](std::size_t number) {
    const WordKey key = key_of(words[number].word());
    keys[number % FETCH_AHEAD] = key;
    const std::size_t bucket = key.hash & index.bucket_mask;
    __builtin_prefetch(index.heads.data() + 2 * bucket, 1);
    __builtin_prefetch(index.word_symbol.data() + 2 * bucket, 1);
    // A word that begins keywords goes to the root table too.
    if (index.root_next[TokenAutomaton::FIRST_WORD + number] != 0) {
      const std::size_t root_slot = TokenAutomaton::ROOT_SLOTS * (key.hash & index.root_mask);
      __builtin_prefetch(index.root_print.data() + root_slot, 1);
      __builtin_prefetch(index.root_word.data() + root_slot, 1);
    }
  };
  for (std::size_t number = 0; number < std::min(FETCH_AHEAD, words.size()); ++number) {
    fetch(number);
  }
  for (std::size_t number = 0; number < words.size(); ++number) {
    const WordKey key = keys[number % FETCH_AHEAD];
    // The words were numbered as the keywords, longest first, hold them, so
    // their bytes lie all over the dictionary's text: fetched further ahead
    // still, as making the key needs them.
    if (number + 2 * FETCH_AHEAD < words.size()) {
      __builtin_prefetch(words[number + 2 * FETCH_AHEAD].data);
    }
    if (number + FETCH_AHEAD < words.size()) fetch(number + FETCH_AHEAD);
    const std::string_view word = words[number].word();
    const auto symbol = static_cast<std::uint32_t>(TokenAutomaton::FIRST_WORD + number);
    if (word.size() > TokenAutomaton::SHORT_WORD) {
      add_long_word(index, word, key.hash, symbol);
    } else {
      add_short_word(index, key.head, key.hash, symbol);
    }
    index.longest_word = std::max(index.longest_word, word.size());
    if (begins_keyword(index, numbers, number)) {
      add_root_word(index, key.head, key.hash, root_state_of(index, symbol));
      mark_root_word(index, key.head);
    }
  }
  add_root_pairs(index, numbers);
}

}  // namespace keyswap::token_detail
