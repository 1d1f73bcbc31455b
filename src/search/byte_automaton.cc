#include "search/byte_automaton.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "dictionary/ascii.h"
#include "platform/memory_hints.h"

namespace keyswap {

namespace {

// One class per distinct (lowercased) byte the keywords use; the letters and
// digits no keyword holds share one class, and every other byte no keyword
// holds is class 0. Upper-case letters share the class of their lower-case
// forms, so the text needs no lowercasing of its own.
void assign_byte_classes(ByteAutomaton& index, std::span<const DictEntry> keywords) {
  std::array<bool, 256> used{};
  for (const DictEntry& entry : keywords) {
    for (char c : entry.from_word) used[static_cast<unsigned char>(c)] = true;
  }
  std::uint32_t next = 1;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (used[byte] && ascii_lower(static_cast<unsigned char>(byte)) == byte) {
      index.byte_class[byte] = static_cast<std::uint8_t>(next++);
    }
  }
  for (unsigned byte = 'A'; byte <= 'Z'; ++byte) {
    index.byte_class[byte] = index.byte_class[ascii_lower(static_cast<unsigned char>(byte))];
  }
  const auto other_word_class = static_cast<std::uint8_t>(next++);
  index.class_in_word.assign(next + 1, 0);
  for (unsigned byte = 0; byte < 256; ++byte) {
    bool in_word = is_alphanumeric(static_cast<unsigned char>(byte));
    if (in_word && index.byte_class[byte] == 0) index.byte_class[byte] = other_word_class;
    if (in_word) index.class_in_word[index.byte_class[byte]] = 1;
  }
  index.boundary_class = static_cast<std::uint8_t>(next);
  index.class_count = next + 1;
}

void set_bit(StateBits& bits, std::uint32_t state) {
  if ((state >> 6) >= bits.words.size()) bits.words.resize((state >> 6) + 1, 0);
  bits.words[state >> 6] |= std::uint64_t{1} << (state & 63);
}

// Sizes `bits` for `count` states and numbers the bits set.
void rank_bits(StateBits& bits, std::size_t count) {
  bits.words.resize((count + 63) / 64, 0);
  bits.before.resize(bits.words.size());
  std::uint32_t set = 0;
  for (std::size_t word = 0; word < bits.words.size(); ++word) {
    bits.before[word] = set;
    set += count_bits(bits.words[word]);
  }
}

std::uint32_t bits_set(const StateBits& bits) {
  if (bits.words.empty()) return 0;
  return bits.before.back() + count_bits(bits.words.back());
}

std::uint32_t first_child_of(const ByteAutomaton& index, std::uint32_t state) {
  return test_bit(index.has_children, state) ? state + 1 : ByteAutomaton::NO_STATE;
}

std::uint32_t sibling_after(const ByteAutomaton& index, std::uint32_t child) {
  return test_bit(index.has_sibling, child) ? index.next_sibling[rank_of(index.has_sibling, child)]
                                            : ByteAutomaton::NO_STATE;
}

// Children come in the order of their classes (keywords are added in the
// order of their symbols), so the search stops at the first larger one.
std::uint32_t child_of(const ByteAutomaton& index, std::uint32_t state, std::uint8_t cls) {
  if (state == 0) return index.root_child[cls];
  for (std::uint32_t child = first_child_of(index, state); child != ByteAutomaton::NO_STATE;
       child = sibling_after(index, child)) {
    if (index.edge_class[child] >= cls) {
      return index.edge_class[child] == cls ? child : ByteAutomaton::NO_STATE;
    }
  }
  return ByteAutomaton::NO_STATE;
}

bool starts_word(std::string_view word, std::size_t at) {
  return is_alphanumeric(static_cast<unsigned char>(word[at])) &&
         (at == 0 || !is_alphanumeric(static_cast<unsigned char>(word[at - 1])));
}

// The symbols the automaton reads for a keyword, one at a time: its byte
// classes, with the boundary symbol before each letter or digit that begins
// the word or follows a byte that is neither.
struct SymbolReader {
  std::string_view word;
  std::size_t next = 0;        // the next byte to read
  bool boundary_read = false;  // the boundary before that byte has been read
};

bool next_symbol(const ByteAutomaton& index, SymbolReader& reader, std::uint8_t& symbol) {
  if (reader.next == reader.word.size()) return false;
  if (!reader.boundary_read && starts_word(reader.word, reader.next)) {
    reader.boundary_read = true;
    symbol = index.boundary_class;
    return true;
  }
  reader.boundary_read = false;
  symbol = index.byte_class[static_cast<unsigned char>(reader.word[reader.next++])];
  return true;
}

// A keyword byte's place in the order of symbols: its class, or after every
// class where the boundary symbol comes first (that symbol is the last
// class), so that keywords compared by these keys byte by byte come in the
// order of their symbols.
unsigned symbol_key(const ByteAutomaton& index, std::string_view word, std::size_t at) {
  const unsigned cls = index.byte_class[static_cast<unsigned char>(word[at])];
  return starts_word(word, at) ? 256 + cls : cls;
}

// Negative, 0 or positive as `a` comes before, with or after `b` in the order
// of symbols. Equal bytes after equal keys have equal keys.
int compare_symbols(const ByteAutomaton& index, std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t at = 0; at < common; ++at) {
    if (a[at] == b[at]) continue;
    const unsigned key_a = symbol_key(index, a, at);
    const unsigned key_b = symbol_key(index, b, at);
    if (key_a != key_b) return key_a < key_b ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The non-empty keywords in the order of their symbols, equal ones in the
// order given. In that order every keyword passing through a state follows
// the others, so the trie is built depth first in one pass.
std::vector<std::uint32_t> keyword_order(const ByteAutomaton& index,
                                         std::span<const DictEntry> keywords) {
  std::vector<std::uint32_t> order;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (!keywords[i].from_word.empty()) order.push_back(static_cast<std::uint32_t>(i));
  }
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int order_of = compare_symbols(index, keywords[a].from_word, keywords[b].from_word);
    return order_of != 0 ? order_of < 0 : a < b;
  });
  return order;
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

// The state at place `at` of the last keyword's path.
std::uint32_t state_on_path(const TrieBuild& build, std::size_t at) {
  const auto run =
      std::upper_bound(build.path.begin(), build.path.end(), at,
                       [](std::size_t place, const PathRun& r) { return place < r.at; });
  return std::prev(run)->first + static_cast<std::uint32_t>(at - std::prev(run)->at);
}

// Adds one keyword, which comes after every keyword added so far in the
// order of symbols: it shares a beginning with the last one and branches
// off its path, so its new states are the next ones in depth-first order.
void add_keyword(ByteAutomaton& index, TrieBuild& build, std::string_view word,
                 std::uint32_t entry) {
  SymbolReader reader{word};
  std::uint8_t symbol = 0;
  bool more = next_symbol(index, reader, symbol);
  std::size_t depth = 0;
  while (more && depth < build.path_length &&
         index.edge_class[state_on_path(build, depth)] == symbol) {
    ++depth;
    more = next_symbol(index, reader, symbol);
  }
  // An equal keyword came before: its entry stays.
  if (!more) return;
  const std::uint32_t parent = depth == 0 ? 0 : state_on_path(build, depth - 1);
  auto state = static_cast<std::uint32_t>(index.edge_class.size());
  if (parent == 0) {
    index.root_child[symbol] = state;
  } else if (depth < build.path_length) {
    // The parent's children so far are all before this one.
    build.siblings.emplace_back(state_on_path(build, depth), state);
  } else {
    // The last keyword ended at the parent, the last state made.
    set_bit(index.has_children, parent);
  }
  while (!build.path.empty() && build.path.back().at >= depth) build.path.pop_back();
  build.path.push_back(PathRun{depth, state});
  build.path_length = depth;
  for (;;) {
    index.edge_class.push_back(symbol);
    ++build.path_length;
    if (!next_symbol(index, reader, symbol)) break;
    set_bit(index.has_children, state++);
  }
  set_bit(build.has_entry, state);
  index.outputs.push_back(
      KeywordOutput{entry, index.entry_length[entry], ByteAutomaton::NO_OUTPUT});
}

// Links each state to its next sibling, by rank.
void link_siblings(ByteAutomaton& index, TrieBuild& build) {
  std::sort(build.siblings.begin(), build.siblings.end());
  for (const auto& [state, sibling] : build.siblings) set_bit(index.has_sibling, state);
  rank_bits(index.has_sibling, index.edge_class.size());
  index.next_sibling.reserve(build.siblings.size());
  for (const auto& link : build.siblings) index.next_sibling.push_back(link.second);
  build.siblings = {};
}

// Visits the states breadth first, holding only two levels of them at a
// time: a state's failure state is shallower, so it is complete when the
// state is reached.
struct LevelWalk {
  std::vector<std::uint32_t> level;
  std::vector<std::uint32_t> next_level;
  std::size_t at = 0;
};

LevelWalk start_walk(const ByteAutomaton& index) {
  LevelWalk walk;
  for (std::uint32_t child : index.root_child) {
    if (child != ByteAutomaton::NO_STATE) walk.level.push_back(child);
  }
  return walk;
}

bool walk_next(const ByteAutomaton& index, LevelWalk& walk, std::uint32_t& state) {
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

// Failure links, and which states report a keyword.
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

// Each reporting state's first output: its own keyword, followed by those
// of its failure state, or those alone.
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

// The automaton's own transitions, complete: a missing edge takes the
// transition of the failure state, which breadth-first order has completed
// already. Cells hold state numbers.
std::vector<std::uint32_t> complete_transitions(const ByteAutomaton& index,
                                                const std::vector<std::uint32_t>& order) {
  const std::size_t classes = index.class_count;
  std::vector<std::uint32_t> next(index.edge_class.size() * classes, 0);
  for (std::size_t c = 0; c < classes; ++c) {
    if (index.root_child[c] != ByteAutomaton::NO_STATE) next[c] = index.root_child[c];
  }
  for (std::uint32_t state : order) {
    std::size_t row = state * classes;
    std::size_t fail_row = index.failure[state] * classes;
    for (std::size_t c = 0; c < classes; ++c) next[row + c] = next[fail_row + c];
    for (std::uint32_t child = first_child_of(index, state); child != ByteAutomaton::NO_STATE;
         child = sibling_after(index, child)) {
      next[row + index.edge_class[child]] = child;
    }
  }
  return next;
}

// Row numbers: the two roots, then the states a text can be in between two
// steps, breadth first (shallow states first: most bytes of a text leave the
// automaton near its root, so the rows it visits most share cache lines),
// those where a keyword ends last. A state just after a boundary symbol gets
// none: the step that reads the boundary reads the letter after it too.
std::vector<std::uint32_t> number_rows(ByteAutomaton& index,
                                       const std::vector<std::uint32_t>& order,
                                       std::vector<std::uint32_t>& row_state) {
  std::vector<std::uint32_t> row_number(index.edge_class.size(), 0);
  row_state.assign(2, 0);
  for (int with_output = 0; with_output < 2; ++with_output) {
    if (with_output == 1) index.output_rows_from = static_cast<std::uint32_t>(row_state.size());
    for (std::uint32_t state : order) {
      if (index.edge_class[state] == index.boundary_class) continue;
      if (has_output(index, state) != (with_output == 1)) continue;
      row_number[state] = static_cast<std::uint32_t>(row_state.size());
      row_state.push_back(state);
      if (with_output == 1) {
        const std::uint32_t output = first_output(index, state);
        index.row_output.push_back(output);
        index.row_leaf_entry.push_back(test_bit(index.has_children, state)
                                           ? ByteAutomaton::NO_ENTRY
                                           : index.outputs[output].entry);
      }
    }
  }
  index.row_count = static_cast<std::uint32_t>(row_state.size());
  return row_number;
}

template <typename Cell>
void fill_table(ByteAutomaton& index, const std::vector<std::uint32_t>& next,
                const std::vector<std::uint32_t>& row_number,
                const std::vector<std::uint32_t>& row_state, std::vector<Cell>& table) {
  const std::size_t classes = index.class_count;
  const std::size_t rows = index.row_count;
  // No text byte has the boundary class (the last one), so it has no column.
  const std::size_t cells = rows * (classes - 1);
  table.reserve(cells);
  prefer_huge_pages(table.data(), cells * sizeof(Cell));
  table.assign(cells, 0);
  // Whether the byte before a state belongs to a word is the state's own
  // last symbol (a failure state's path ends the same way), except at the
  // root, which is split in two. A letter or digit after a byte outside a
  // word is the boundary symbol and then itself, taken as one step.
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint32_t state = row_state[row];
    const bool after_word =
        row == 0 ? false : (row == 1 || index.class_in_word[index.edge_class[state]] != 0);
    for (std::size_t c = 0; c + 1 < classes; ++c) {
      const bool in_word = index.class_in_word[c] != 0;
      const std::uint32_t target =
          in_word && !after_word ? next[next[state * classes + index.boundary_class] * classes + c]
                                 : next[state * classes + c];
      const std::uint32_t target_row =
          target != 0 ? row_number[target] : (in_word ? ByteAutomaton::WORD_ROOT_ROW : 0);
      table[c * rows + row] = static_cast<Cell>(target_row);
    }
  }
}

void build_table(ByteAutomaton& index, const std::vector<std::uint32_t>& order) {
  const std::vector<std::uint32_t> next = complete_transitions(index, order);
  std::vector<std::uint32_t> row_state;
  const std::vector<std::uint32_t> row_number = number_rows(index, order, row_state);
  if (index.row_count <= ByteAutomaton::MAX_NARROW_ROWS) {
    fill_table(index, next, row_number, row_state, index.narrow_table);
  } else {
    fill_table(index, next, row_number, row_state, index.wide_table);
  }
}

}  // namespace

std::uint32_t trie_step(const ByteAutomaton& index, std::uint32_t state, std::uint8_t cls) {
  for (;;) {
    std::uint32_t child = child_of(index, state, cls);
    if (child != ByteAutomaton::NO_STATE) return child;
    if (state == 0) return 0;
    state = index.failure[state];
  }
}

void drop_table(ByteAutomaton& index) {
  index.narrow_table = {};
  index.wide_table = {};
}

void widen_table(ByteAutomaton& index) {
  if (index.narrow_table.empty()) return;
  index.wide_table.assign(index.narrow_table.begin(), index.narrow_table.end());
  index.narrow_table = {};
}

void column_offsets(const ByteAutomaton& index, const std::array<std::uint8_t, 256>& byte_class,
                    std::array<std::uint32_t, 256>& column) {
  for (unsigned byte = 0; byte < 256; ++byte) column[byte] = byte_class[byte] * index.row_count;
}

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
    LevelWalk walk = start_walk(index);
    for (std::uint32_t state = 0; walk_next(index, walk, state);) order.push_back(state);
    build_table(index, order);
  }
  return index;
}

}  // namespace keyswap
