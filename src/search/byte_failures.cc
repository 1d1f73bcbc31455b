// The byte automaton's failure links and output chains, breadth first.

#include "search/byte_build.h"

#include <algorithm>
#include <vector>

namespace keyswap::byte_detail {

namespace {

std::uint32_t bits_set(const StateBits& bits) {
  if (bits.words.empty()) return 0;
  return bits.before.back() + count_bits(bits.words.back());
}

// The children of the root's children, by the classes of both edges: the
// failure links land on these states most, and where keywords use many
// different bytes each has a child for most classes, too many to scan.
std::vector<std::uint32_t> second_level(const ByteAutomaton& index) {
  const std::size_t classes = index.class_count;
  std::vector<std::uint32_t> children(classes * classes, ByteAutomaton::NO_STATE);
  for (std::size_t first = 0; first < classes; ++first) {
    const std::uint32_t state = index.root_child[first];
    if (state == ByteAutomaton::NO_STATE) continue;
    for (std::uint32_t child = first_child_of(index, state); child != ByteAutomaton::NO_STATE;
         child = sibling_after(index, child)) {
      children[first * classes + index.edge_class[child]] = child;
    }
  }
  return children;
}

// A state deeper than the root's children with at least this many children
// has them in a run of its own while the failure links are computed: a
// sibling list is a chain of loads from all over the trie, a run one or two
// cache lines.
constexpr std::size_t RUN_CHILDREN = 4;

// The children of such states, one run each in the order of their classes,
// the states numbered by their rank in `listed`.
struct ChildRuns {
  StateBits listed;
  std::vector<std::uint32_t> begin;  // per listed state, then the end
  std::vector<std::uint8_t> child_class;
  std::vector<std::uint32_t> child;
};

bool is_root_child(const ByteAutomaton& index, std::uint32_t state) {
  return index.root_child[index.edge_class[state]] == state;
}

ChildRuns child_runs(const ByteAutomaton& index) {
  ChildRuns runs;
  const auto states = static_cast<std::uint32_t>(index.edge_class.size());
  runs.listed.words.assign((states + 63) / 64, 0);
  for (std::uint32_t state = 1; state < states; ++state) {
    if (!test_bit(index.has_children, state) || is_root_child(index, state)) continue;
    std::size_t count = 0;
    for (std::uint32_t child = state + 1; child != ByteAutomaton::NO_STATE && count < RUN_CHILDREN;
         child = sibling_after(index, child)) {
      ++count;
    }
    if (count < RUN_CHILDREN) continue;
    set_bit(runs.listed, state);
    runs.begin.push_back(static_cast<std::uint32_t>(runs.child.size()));
    for (std::uint32_t child = state + 1; child != ByteAutomaton::NO_STATE;
         child = sibling_after(index, child)) {
      runs.child_class.push_back(index.edge_class[child]);
      runs.child.push_back(child);
    }
  }
  runs.begin.push_back(static_cast<std::uint32_t>(runs.child.size()));
  rank_bits(runs.listed, states);
  return runs;
}

// child_of, with the root's grandchildren looked up in `second` and the
// children of states with many in `runs`.
std::uint32_t build_child_of(const ByteAutomaton& index, const std::vector<std::uint32_t>& second,
                             const ChildRuns& runs, std::uint32_t state, std::uint8_t cls) {
  if (is_root_child(index, state)) return second[index.edge_class[state] * index.class_count + cls];
  if (!test_bit(runs.listed, state)) return child_of(index, state, cls);
  const std::uint32_t run = rank_of(runs.listed, state);
  const auto begin = runs.child_class.begin() + runs.begin[run];
  const auto end = runs.child_class.begin() + runs.begin[run + 1];
  const auto found = std::lower_bound(begin, end, cls);
  return found != end && *found == cls
             ? runs.child[static_cast<std::size_t>(found - runs.child_class.begin())]
             : ByteAutomaton::NO_STATE;
}

// trie_step, through build_child_of.
std::uint32_t build_step(const ByteAutomaton& index, const std::vector<std::uint32_t>& second,
                         const ChildRuns& runs, std::uint32_t state, std::uint8_t cls) {
  for (;;) {
    if (state == 0) return index.root_child[cls];
    const std::uint32_t child = build_child_of(index, second, runs, state, cls);
    if (child != ByteAutomaton::NO_STATE) return child;
    state = index.failure[state];
  }
}

}  // namespace

void link_failures(ByteAutomaton& index, const TrieBuild& build) {
  index.failure.assign(index.edge_class.size(), 0);
  index.has_output.words.assign((index.edge_class.size() + 63) / 64, 0);
  const std::vector<std::uint32_t> second = second_level(index);
  const ChildRuns runs = child_runs(index);
  LevelWalk walk = start_walk(index);
  for (std::uint32_t state = 0; walk_next(index, walk, state);) {
    const std::uint32_t fail = index.failure[state];
    if (test_bit(build.has_entry, state) || has_output(index, fail)) {
      set_bit(index.has_output, state);
    }
    for (std::uint32_t child = first_child_of(index, state); child != ByteAutomaton::NO_STATE;
         child = sibling_after(index, child)) {
      index.failure[child] = build_step(index, second, runs, fail, index.edge_class[child]);
    }
  }
  rank_bits(index.has_output, index.edge_class.size());
}

void chain_outputs(ByteAutomaton& index, const TrieBuild& build) {
  index.first_output.assign(bits_set(index.has_output), ByteAutomaton::NO_OUTPUT);
  LevelWalk walk = start_walk(index);
  for (std::uint32_t state = 0; walk_next(index, walk, state);) {
    if (!has_output(index, state)) continue;
    const std::uint32_t fail = index.failure[state];
    const std::uint32_t inherited =
        has_output(index, fail) ? first_output(index, fail) : ByteAutomaton::NO_OUTPUT;
    std::uint32_t& first = index.first_output[rank_of(index.has_output, state)];
    if (test_bit(build.has_entry, state)) {
      first = rank_of(build.has_entry, state);
      index.outputs[first].next = inherited;
    } else {
      first = inherited;
    }
  }
}

}  // namespace keyswap::byte_detail
