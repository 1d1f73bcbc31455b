#include "search/token_automaton.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "search/token_build.h"

namespace keyswap {

namespace {

using namespace token_detail;

// Failure links and first outputs, breadth first, so that a state's failure
// state (always shallower) is complete before the state is.
void link_failures(TokenAutomaton& index) {
  const std::size_t states = index.entry.size();
  reserve_huge(index.failure, states);
  index.failure.assign(states, 0);
  reserve_huge(index.first_output, states);
  index.first_output.assign(states, 0);
  std::vector<std::uint32_t> queue;
  reserve_huge(queue, states);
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
  reserve_huge(symbols, count.symbols);
  // A state per symbol at most, so their count fits the states' numbers.
  std::vector<std::uint32_t> starts{0};
  reserve_huge(starts, keywords.size() + 1);
  reserve_huge(index.entry_length, keywords.size());
  index.entry_length.resize(keywords.size());
  index.byte_symbol.fill(static_cast<std::uint8_t>(TokenAutomaton::UNKNOWN));
  // Entries run longest first, so their keywords lie all over the
  // dictionary's text: each keyword's bytes are fetched twice as far ahead
  // as its first word's slot, which needs them.
  constexpr std::size_t FETCH_AHEAD = 16;
  std::array<std::uint64_t, FETCH_AHEAD> first_hash{};
  for (std::size_t k = 0; k < std::min(FETCH_AHEAD, keywords.size()); ++k) {
    first_hash[k] = fetch_first_word(numbers, keywords[k].from_word);
  }
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    const std::string_view keyword = keywords[k].from_word;
    const std::uint64_t hash = first_hash[k % FETCH_AHEAD];
    if (k + 2 * FETCH_AHEAD < keywords.size()) {
      __builtin_prefetch(keywords[k + 2 * FETCH_AHEAD].from_word.data());
    }
    if (k + FETCH_AHEAD < keywords.size()) {
      first_hash[k % FETCH_AHEAD] = fetch_first_word(numbers, keywords[k + FETCH_AHEAD].from_word);
    }
    keyword_symbols(keyword, hash, numbers, symbols, index.byte_symbol);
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