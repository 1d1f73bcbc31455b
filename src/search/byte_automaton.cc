/*
 * Builds the trie in one pass over the sorted keywords, links it, and adds the complete table if
 * that stays small enough. Each step needs the ones before: the byte classes size the root's child
 * list, the breadth-first walk that sets failure links follows the sibling links, and the output
 * chains read the failure states.
 */
#include "search/byte_automaton.h"

#include <algorithm>
#include <vector>

#include "search/byte_build.h"

namespace keyswap {

using namespace byte_detail;

ByteAutomaton build_byte_automaton(std::span<const DictEntry> keywords) {
  ByteAutomaton index;
  assign_byte_classes(index, keywords);
  index.root_child.assign(index.class_count, ByteAutomaton::NO_STATE);
  index.entry_length.resize(keywords.size());
  // The states made are at most the symbols of all keywords.
  std::size_t symbols = 1;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    const std::string_view keyword = keywords[i].from_word;
    index.entry_length[i] = static_cast<std::uint32_t>(keyword.size());
    index.longest = std::max(index.longest, keyword.size());
    symbols += keyword.size();
    // Each word start adds a boundary symbol: "ab cd" counts 5 bytes and 2 boundaries, 7 states at
    // most beside the root.
    for (std::size_t at = 0; at < keyword.size(); ++at) symbols += starts_word(keyword, at);
  }
  TrieBuild build;
  {
    const std::vector<std::uint32_t> order = keyword_order(index, keywords);
    index.edge_class.reserve(symbols);
    index.edge_class.push_back(0);  // the root
    for (std::uint32_t entry : order) add_keyword(index, build, keywords[entry].from_word, entry);
  }
  index.edge_class.shrink_to_fit();
  build.path = {};
  const std::size_t states = index.edge_class.size();
  // set_bit grows the words only as far as the highest bit set; this sizes them for all states, so
  // test_bit stays in range.
  rank_bits(index.has_children, states);
  rank_bits(build.has_entry, states);
  link_siblings(index, build);
  link_failures(index, build);
  chain_outputs(index, build);
  build.has_entry = {};
  // Building the table needs the automaton's own transitions beside it.
  if (2 * (states + 1) * index.class_count <= ByteAutomaton::MAX_TABLE_CELLS) {
    std::vector<std::uint32_t> order;
    order.reserve(states);
    // The walk starts at the root's children, so `order` leaves out the root.
    LevelWalk walk = start_walk(index);
    for (std::uint32_t state = 0; walk_next(index, walk, state);) order.push_back(state);
    build_table(index, order);
  }
  return index;
}

}  // namespace keyswap
