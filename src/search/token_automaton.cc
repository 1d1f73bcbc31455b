#include "search/token_automaton.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <span>
#include <utility>

#include "dictionary/ascii.h"
#include "platform/memory_hints.h"
#include "search/token_words.h"

namespace keyswap {

namespace {

using namespace token_detail;

// The word's first 16 bytes as two halves, zero beyond its end.
// Copies of a fixed size, two of them overlapping where the word is
// shorter, so that no copy of a varying length is called for: the heads are
// made several times a word while the tables are filled.
void word_head(std::string_view word, std::uint64_t head[2]) {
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

std::uint64_t word_hash(std::string_view word) {
  return long_hash(word.size(), [&](std::size_t from) {
    std::uint64_t head_of_rest[2];
    word_head(word.substr(from), head_of_rest);
    return head_of_rest[0];
  });
}

// Gives a list's memory back (assigning it no elements keeps its room).
template <typename T>
void release(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

std::size_t power_of_two_above(std::size_t count) {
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
  std::vector<NumberedWord> words;   // by number
  std::vector<std::uint32_t> slots;  // number + 1; 0: empty
  std::size_t mask = 0;
};

// A word as the word table files it: its first SHORT_WORD bytes, and its
// hash.
struct WordKey {
  TokenAutomaton::WordHead head;
  std::uint64_t hash = 0;
};

WordKey key_of(std::string_view word) {
  std::uint64_t halves[2];
  word_head(word, halves);
  const bool short_word = word.size() <= TokenAutomaton::SHORT_WORD;
  return {{halves[0], halves[1]}, short_word ? short_hash(halves[0], halves[1]) : word_hash(word)};
}

std::uint32_t hash_tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// Room for every word the keywords hold, `words` counted with their
// repeats, which the distinct ones never pass: the list is never moved, and
// only the part of it the distinct words fill is touched. The table doubles
// whenever it is half full.
WordNumbers start_word_numbers(std::size_t keywords, std::size_t words) {
  WordNumbers numbers;
  numbers.slots.assign(power_of_two_above(2 * keywords + 2), 0);
  numbers.mask = numbers.slots.size() - 1;
  numbers.words.reserve(words);
  prefer_huge_pages(numbers.words.data(), words * sizeof(NumberedWord));
  return numbers;
}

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

// The symbols of a keyword: one per word, one per other byte, which also
// gets its symbol in `byte_symbol`.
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

// Puts `keys` in order of the bits from `low` up to `high`, keeping the
// order of keys equal in them, by counting on SORT_DIGIT bits at a time
// from the lowest: a few passes over the keys instead of a comparison
// sort's log n.
constexpr unsigned SORT_DIGIT = 11;

// Fewer keys than this are sorted by comparing them: the counters of a
// pass would outnumber them.
constexpr std::size_t COUNTING_SORT_LEAST = 4096;

void sort_by_bits(std::vector<std::uint64_t>& keys, unsigned low, unsigned high) {
  if (keys.size() < COUNTING_SORT_LEAST) {
    // The bits below `low` are in the keys' order already.
    std::sort(keys.begin(), keys.end());
    return;
  }
  std::vector<std::uint64_t> sorted(keys.size());
  std::vector<std::size_t> place(std::size_t{1} << SORT_DIGIT);
  for (unsigned shift = low; shift < high; shift += SORT_DIGIT) {
    std::fill(place.begin(), place.end(), 0);
    const std::uint64_t mask = place.size() - 1;
    for (const std::uint64_t key : keys) ++place[(key >> shift) & mask];
    std::size_t total = 0;
    for (std::size_t& count : place) total += std::exchange(count, total);
    for (const std::uint64_t key : keys) sorted[place[(key >> shift) & mask]++] = key;
    keys.swap(sorted);
  }
}

// The keywords in the order of their symbol sequences, a prefix before the
// sequences it begins: per place, a number whose bits under `keyword_mask`
// are the keyword's position. Where they fit, the bits above it are the
// keyword's first two symbols (the second counted from 1, so that a
// keyword of one symbol comes before those it begins), sorted by counting
// on a few bits of them at a time, and only runs of keywords that agree in
// both are sorted by the rest: most differ in the first. Eight bytes a
// keyword, and one more such list while they are counted.
struct KeywordOrder {
  std::vector<std::uint64_t> keys;
  std::uint64_t keyword_mask = ~std::uint64_t{0};
};

template <typename Sequence>
KeywordOrder order_keywords(std::size_t keywords, std::size_t symbol_count, Sequence sequence) {
  KeywordOrder order;
  order.keys.resize(keywords);
  const auto by_symbols = [&](std::uint64_t a, std::uint64_t b) {
    const auto x = sequence(a & order.keyword_mask);
    const auto y = sequence(b & order.keyword_mask);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
  };
  const auto symbol_bits = static_cast<unsigned>(std::bit_width(symbol_count + 1));
  const auto keyword_bits = static_cast<unsigned>(std::bit_width(keywords));
  if (2 * symbol_bits + keyword_bits > 64) {
    std::iota(order.keys.begin(), order.keys.end(), 0);
    std::sort(order.keys.begin(), order.keys.end(), by_symbols);
    return order;
  }
  order.keyword_mask = (std::uint64_t{1} << keyword_bits) - 1;
  for (std::size_t k = 0; k < keywords; ++k) {
    const auto x = sequence(k);
    const std::uint64_t first = x.empty() ? 0 : x[0];
    const std::uint64_t second = x.size() < 2 ? 0 : std::uint64_t{x[1]} + 1;
    order.keys[k] = (first << symbol_bits | second) << keyword_bits | k;
  }
  sort_by_bits(order.keys, keyword_bits, keyword_bits + 2 * symbol_bits);
  for (std::size_t run = 0; run < keywords;) {
    const std::uint64_t head = order.keys[run] >> keyword_bits;
    std::size_t end = run + 1;
    while (end < keywords && order.keys[end] >> keyword_bits == head) ++end;
    if (end - run > 1) {
      std::sort(order.keys.begin() + static_cast<std::ptrdiff_t>(run),
                order.keys.begin() + static_cast<std::ptrdiff_t>(end), by_symbols);
    }
    run = end;
  }
  return order;
}

// The trie of the keywords' symbol sequences, built from the sequences in
// sorted order: each keyword shares the path of its common prefix with the
// one before it, so no lookup of children is needed, and each state's
// children come out in the order of their symbols.
void build_trie(TokenAutomaton& index, const std::vector<std::uint32_t>& symbols,
                const std::vector<std::uint32_t>& starts, const std::vector<NumberedWord>& words) {
  const std::size_t symbol_count = TokenAutomaton::FIRST_WORD + words.size();
  const std::size_t keywords = starts.size() - 1;
  auto sequence = [&](std::size_t k) {
    return std::span(symbols.data() + starts[k], starts[k + 1] - starts[k]);
  };
  const KeywordOrder order = order_keywords(keywords, symbol_count, sequence);
  // At most a state per symbol, and the root.
  std::vector<std::uint32_t> parent;
  std::vector<std::uint32_t> in_symbol;
  parent.reserve(symbols.size() + 1);
  in_symbol.reserve(symbols.size() + 1);
  parent.push_back(0);
  in_symbol.push_back(0);
  std::vector<std::uint32_t> path{0};  // the states along the last keyword
  std::span<const std::uint32_t> last;
  index.entry.reserve(symbols.size() + 1);
  index.depth.reserve(symbols.size() + 1);
  index.entry.assign(1, TokenAutomaton::NO_ENTRY);
  index.depth.assign(1, 0);
  for (const std::uint64_t key : order.keys) {
    const auto k = static_cast<std::uint32_t>(key & order.keyword_mask);
    const auto word = sequence(k);
    if (word.empty()) continue;
    std::size_t common = 0;
    while (common < word.size() && common < last.size() && word[common] == last[common]) ++common;
    path.resize(common + 1);
    for (std::size_t i = common; i < word.size(); ++i) {
      const auto state = static_cast<std::uint32_t>(parent.size());
      parent.push_back(path.back());
      in_symbol.push_back(word[i]);
      index.entry.push_back(TokenAutomaton::NO_ENTRY);
      const std::size_t bytes = word[i] >= TokenAutomaton::FIRST_WORD
                                    ? words[word[i] - TokenAutomaton::FIRST_WORD].length
                                    : 1;
      index.depth.push_back(index.depth[path.back()] + static_cast<std::uint32_t>(bytes));
      path.push_back(state);
    }
    index.entry[path.back()] = std::min(index.entry[path.back()], k);
    last = word;
  }
  const std::size_t states = parent.size();
  index.root_next.assign(symbol_count, 0);
  index.edge_begin.assign(states + 1, 0);
  for (std::size_t s = 1; s < states; ++s) ++index.edge_begin[parent[s] + 1];
  std::partial_sum(index.edge_begin.begin(), index.edge_begin.end(), index.edge_begin.begin());
  index.edges.resize(states - 1);
  // Each state's edge_begin serves as the place of its next edge, and ends
  // at the begin of the next state's: moved up by one, they are the begins.
  for (std::size_t s = 1; s < states; ++s) {
    if (parent[s] == 0) index.root_next[in_symbol[s]] = static_cast<std::uint32_t>(s);
    index.edges[index.edge_begin[parent[s]]++] = {in_symbol[s], static_cast<std::uint32_t>(s)};
  }
  std::copy_backward(index.edge_begin.begin(), index.edge_begin.end() - 1, index.edge_begin.end());
  index.edge_begin[0] = 0;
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
  index.root_sieve[sieve_cell(first, second)] |= std::uint32_t{1} << length;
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
  index.root_print.assign(TokenAutomaton::ROOT_SLOTS * buckets, 0);
  index.root_word.assign(TokenAutomaton::ROOT_SLOTS * buckets, 0);
  index.root_key.reserve(count);
  index.root_state.reserve(count);
  index.root_spilled.assign(buckets, 0);
  index.root_mask = buckets - 1;
  index.root_sieve.assign(SIEVE_CELLS, SIEVE_LONG_WORDS);
}

// The words go to random places in a table larger than the cache: each
// one's bucket is fetched this many words ahead, and its key kept until
// the word is filed.
constexpr std::size_t FETCH_AHEAD = 16;

// The word table, and the table of the short words that begin keywords
// with its sieve, in one pass over the words that makes each one's key
// once.
void fill_word_tables(TokenAutomaton& index, const WordNumbers& numbers) {
  const std::vector<NumberedWord>& words = numbers.words;
  std::size_t long_count = 0;
  for (const NumberedWord& word : words)
    long_count += word.length > TokenAutomaton::SHORT_WORD ? 1 : 0;
  const std::size_t buckets = power_of_two_above(words.size() - long_count + 1);
  index.heads.reserve(2 * buckets);
  prefer_huge_pages(index.heads.data(), 2 * buckets * sizeof(TokenAutomaton::WordHead));
  index.heads.assign(2 * buckets, TokenAutomaton::WordHead{});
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
  };
  for (std::size_t number = 0; number < std::min(FETCH_AHEAD, words.size()); ++number) {
    fetch(number);
  }
  for (std::size_t number = 0; number < words.size(); ++number) {
    const WordKey key = keys[number % FETCH_AHEAD];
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
      sieve_word(index, key.head);
    }
  }
  add_root_pairs(index, numbers);
}

// Failure links and first outputs, breadth first, so that a state's failure
// state (always shallower) is complete before the state is.
void link_failures(TokenAutomaton& index) {
  const std::size_t states = index.entry.size();
  index.failure.assign(states, 0);
  index.first_output.assign(states, 0);
  std::vector<std::uint32_t> queue;
  queue.reserve(states);
  queue.push_back(0);
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const std::uint32_t state = queue[head];
    for (std::uint32_t e = index.edge_begin[state]; e < index.edge_begin[state + 1]; ++e) {
      const auto [symbol, child] = index.edges[e];
      const std::uint32_t fail = state == 0 ? 0 : step(index, index.failure[state], symbol);
      index.failure[child] = fail;
      index.first_output[child] =
          index.entry[child] != TokenAutomaton::NO_ENTRY ? child : index.first_output[fail];
      queue.push_back(child);
    }
  }
}

}  // namespace

TokenAutomaton build_token_automaton(std::span<const DictEntry> keywords,
                                     const SymbolCount& count) {
  TokenAutomaton index;
  WordNumbers numbers = start_word_numbers(keywords.size(), count.words);
  std::vector<std::uint32_t> symbols;
  symbols.reserve(count.symbols);
  // A state per symbol at most, so their count fits the states' numbers.
  std::vector<std::uint32_t> starts{0};
  starts.reserve(keywords.size() + 1);
  index.entry_length.resize(keywords.size());
  index.byte_symbol.fill(static_cast<std::uint8_t>(TokenAutomaton::UNKNOWN));
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    const std::string_view keyword = keywords[k].from_word;
    keyword_symbols(keyword, numbers, symbols, index.byte_symbol);
    starts.push_back(static_cast<std::uint32_t>(symbols.size()));
    index.entry_length[k] = static_cast<std::uint32_t>(keyword.size());
    index.longest = std::max(index.longest, keyword.size());
  }
  // Each build list is let go as soon as the rest no longer reads it, so
  // that the tables made after it take its room rather than fresh pages.
  release(numbers.slots);
  build_trie(index, symbols, starts, numbers.words);
  release(symbols);
  release(starts);
  fill_word_tables(index, numbers);
  release(numbers.words);
  link_failures(index);
  return index;
}

}  // namespace keyswap
