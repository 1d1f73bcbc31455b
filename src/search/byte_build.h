// What the build of the byte automaton shares between its parts: the
// trie's bits and sibling lists as the build reads them, the trie in the
// making, a breadth-first walk of the states, and the steps of the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/ascii.h"
#include "search/byte_automaton.h"

namespace keyswap::byte_detail {

inline void set_bit(StateBits& bits, std::uint32_t state) {
  if ((state >> 6) >= bits.words.size()) bits.words.resize((state >> 6) + 1, 0);
  bits.words[state >> 6] |= std::uint64_t{1} << (state & 63);
}

// Sizes `bits` for `count` states and numbers the bits set.
inline void rank_bits(StateBits& bits, std::size_t count) {
  bits.words.resize((count + 63) / 64, 0);
  bits.before.resize(bits.words.size());
  std::uint32_t set = 0;
  for (std::size_t word = 0; word < bits.words.size(); ++word) {
    bits.before[word] = set;
    set += count_bits(bits.words[word]);
  }
}

inline std::uint32_t first_child_of(const ByteAutomaton& index, std::uint32_t state) {
  return test_bit(index.has_children, state) ? state + 1 : ByteAutomaton::NO_STATE;
}

inline std::uint32_t sibling_after(const ByteAutomaton& index, std::uint32_t child) {
  return test_bit(index.has_sibling, child) ? index.next_sibling[rank_of(index.has_sibling, child)]
                                            : ByteAutomaton::NO_STATE;
}

// Children come in the order of their classes (keywords are added in the
// order of their symbols), so the search stops at the first larger one.
inline std::uint32_t child_of(const ByteAutomaton& index, std::uint32_t state, std::uint8_t cls) {
  if (state == 0) return index.root_child[cls];
  for (std::uint32_t child = first_child_of(index, state); child != ByteAutomaton::NO_STATE;
       child = sibling_after(index, child)) {
    if (index.edge_class[child] >= cls) {
      return index.edge_class[child] == cls ? child : ByteAutomaton::NO_STATE;
    }
  }
  return ByteAutomaton::NO_STATE;
}

inline bool starts_word(std::string_view word, std::size_t at) {
  return is_alphanumeric(static_cast<unsigned char>(word[at])) &&
         (at == 0 || !is_alphanumeric(static_cast<unsigned char>(word[at - 1])));
}

// A run of states on a keyword's path made one after another, each the
// first child of the one before: the first one and its place on the path.
struct PathRun {
  std::size_t at = 0;
  std::uint32_t first = 0;
};

// What building the trie needs beside the index: the states of the last
// keyword's path (from depth 1, in runs, so that a long keyword costs no
// memory here), each state's next sibling as it is found, and the states
// where a keyword ends.
struct TrieBuild {
  std::vector<PathRun> path;
  std::size_t path_length = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> siblings;
  StateBits has_entry;
};

// Visits the states breadth first, holding only two levels of them at a
// time: a state's failure state is shallower, so it is complete when the
// state is reached.
struct LevelWalk {
  std::vector<std::uint32_t> level;
  std::vector<std::uint32_t> next_level;
  std::size_t at = 0;
};

inline LevelWalk start_walk(const ByteAutomaton& index) {
  LevelWalk walk;
  for (std::uint32_t child : index.root_child) {
    if (child != ByteAutomaton::NO_STATE) walk.level.push_back(child);
  }
  return walk;
}

inline bool walk_next(const ByteAutomaton& index, LevelWalk& walk, std::uint32_t& state) {
  if (walk.at == walk.level.size()) {
    walk.level.swap(walk.next_level);
    walk.next_level.clear();
    walk.at = 0;
    if (walk.level.empty()) return false;
  }
  state = walk.level[walk.at++];
  for (std::uint32_t child = first_child_of(index, state); child != ByteAutomaton::NO_STATE;
       child = sibling_after(index, child)) {
    walk.next_level.push_back(child);
  }
  return true;
}

// One class per distinct (lowercased) byte the keywords use; the letters and
// digits no keyword holds share one class, and every other byte no keyword
// holds is class 0. Upper-case letters share the class of their lower-case
// forms, so the text needs no lowercasing of its own.
void assign_byte_classes(ByteAutomaton& index, std::span<const DictEntry> keywords);

// The non-empty keywords in the order of their symbols, equal ones in the
// order given. In that order every keyword passing through a state follows
// the others, so the trie is built depth first in one pass.
std::vector<std::uint32_t> keyword_order(const ByteAutomaton& index,
                                         std::span<const DictEntry> keywords);

// Adds one keyword, which comes after every keyword added so far in the
// order of symbols: it shares a beginning with the last one and branches
// off its path, so its new states are the next ones in depth-first order.
void add_keyword(ByteAutomaton& index, TrieBuild& build, std::string_view word,
                 std::uint32_t entry);

// Links each state to its next sibling, by rank.
void link_siblings(ByteAutomaton& index, TrieBuild& build);

// Failure links, and which states report a keyword.
void link_failures(ByteAutomaton& index, const TrieBuild& build);

// Each reporting state's first output: its own keyword, followed by those
// of its failure state, or those alone.
void chain_outputs(ByteAutomaton& index, const TrieBuild& build);

// The complete table over the states in breadth-first `order`, with cells
// of 16 bits where its rows fit them.
void build_table(ByteAutomaton& index, const std::vector<std::uint32_t>& order);

}  // namespace keyswap::byte_detail
