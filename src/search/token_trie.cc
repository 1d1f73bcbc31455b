// The trie of the search over tokens, built from the keywords' symbol
// sequences in sorted order.

#include "search/token_build.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

namespace keyswap::token_detail {

namespace {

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
  reserve_huge(order.keys, keywords);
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

}  // namespace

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
  reserve_huge(parent, symbols.size() + 1);
  reserve_huge(in_symbol, symbols.size() + 1);
  parent.push_back(0);
  in_symbol.push_back(0);
  std::vector<std::uint32_t> path{0};  // the states along the last keyword
  std::span<const std::uint32_t> last;
  reserve_huge(index.entry, symbols.size() + 1);
  reserve_huge(index.depth, symbols.size() + 1);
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
  reserve_huge(index.root_next, symbol_count);
  index.root_next.assign(symbol_count, 0);
  reserve_huge(index.edge_begin, states + 1);
  index.edge_begin.assign(states + 1, 0);
  for (std::size_t s = 1; s < states; ++s) ++index.edge_begin[parent[s] + 1];
  std::partial_sum(index.edge_begin.begin(), index.edge_begin.end(), index.edge_begin.begin());
  reserve_huge(index.edges, states - 1);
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

}  // namespace keyswap::token_detail
