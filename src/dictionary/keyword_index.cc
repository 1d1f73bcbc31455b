#include "dictionary/keyword_index.h"

#include "dictionary/substitute.h"
#include "platform/memory_hints.h"

namespace keyswap {

namespace {

// One class per distinct (lowercased) byte the keywords use; the letters and
// digits no keyword holds share one class, and every other byte no keyword
// holds is class 0. Upper-case letters share the class of their lower-case
// forms, so the text needs no lowercasing of its own.
void assign_byte_classes(KeywordIndex& index, const std::vector<std::string_view>& keywords) {
  std::array<bool, 256> used{};
  for (std::string_view word : keywords) {
    for (char c : word) used[static_cast<unsigned char>(c)] = true;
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

std::uint32_t add_state(KeywordIndex& index, std::uint8_t cls) {
  auto state = static_cast<std::uint32_t>(index.entry.size());
  index.first_child.push_back(KeywordIndex::NO_STATE);
  index.next_sibling.push_back(KeywordIndex::NO_STATE);
  index.edge_class.push_back(cls);
  index.failure.push_back(0);
  index.entry.push_back(KeywordIndex::NO_ENTRY);
  index.next_output.push_back(KeywordIndex::NO_STATE);
  return state;
}

std::uint32_t child_of(const KeywordIndex& index, std::uint32_t state, std::uint8_t cls) {
  if (state == 0) return index.root_child[cls];
  for (std::uint32_t child = index.first_child[state]; child != KeywordIndex::NO_STATE;
       child = index.next_sibling[child]) {
    if (index.edge_class[child] == cls) return child;
  }
  return KeywordIndex::NO_STATE;
}

// The symbols the automaton reads for `word`: its byte classes, with the
// boundary symbol before each letter or digit that begins the word or
// follows a byte that is neither.
void keyword_symbols(const KeywordIndex& index, std::string_view word,
                     std::vector<std::uint8_t>& symbols) {
  symbols.clear();
  bool previous_in_word = false;
  for (char c : word) {
    auto byte = static_cast<unsigned char>(c);
    bool in_word = is_alphanumeric(byte);
    if (in_word && !previous_in_word) symbols.push_back(index.boundary_class);
    symbols.push_back(index.byte_class[byte]);
    previous_in_word = in_word;
  }
}

void add_keyword(KeywordIndex& index, const std::vector<std::uint8_t>& symbols,
                 std::uint32_t entry) {
  std::uint32_t state = 0;
  for (std::uint8_t cls : symbols) {
    std::uint32_t child = child_of(index, state, cls);
    if (child == KeywordIndex::NO_STATE) {
      child = add_state(index, cls);
      if (state == 0) {
        index.root_child[cls] = child;
      } else {
        index.next_sibling[child] = index.first_child[state];
        index.first_child[state] = child;
      }
    }
    state = child;
  }
  if (index.entry[state] == KeywordIndex::NO_ENTRY) index.entry[state] = entry;
}

// Failure links and output chains, breadth first, so that a state's
// failure state (always shallower) is complete before the state is.
std::vector<std::uint32_t> link_failures(KeywordIndex& index) {
  std::vector<std::uint32_t> order;
  order.reserve(index.entry.size());
  for (std::uint32_t child : index.root_child) {
    if (child != KeywordIndex::NO_STATE) order.push_back(child);
  }
  for (std::size_t head = 0; head < order.size(); ++head) {
    std::uint32_t state = order[head];
    std::uint32_t fail = index.failure[state];
    index.next_output[state] =
        index.entry[fail] != KeywordIndex::NO_ENTRY ? fail : index.next_output[fail];
    for (std::uint32_t child = index.first_child[state]; child != KeywordIndex::NO_STATE;
         child = index.next_sibling[child]) {
      index.failure[child] = trie_step(index, fail, index.edge_class[child]);
      order.push_back(child);
    }
  }
  return order;
}

// The automaton's own transitions, complete: a missing edge takes the
// transition of the failure state, which breadth-first order has completed
// already. Cells hold state numbers.
std::vector<std::uint32_t> complete_transitions(const KeywordIndex& index,
                                                const std::vector<std::uint32_t>& order) {
  const std::size_t classes = index.class_count;
  std::vector<std::uint32_t> next(index.entry.size() * classes, 0);
  for (std::size_t c = 0; c < classes; ++c) {
    if (index.root_child[c] != KeywordIndex::NO_STATE) next[c] = index.root_child[c];
  }
  for (std::uint32_t state : order) {
    std::size_t row = state * classes;
    std::size_t fail_row = index.failure[state] * classes;
    for (std::size_t c = 0; c < classes; ++c) next[row + c] = next[fail_row + c];
    for (std::uint32_t child = index.first_child[state]; child != KeywordIndex::NO_STATE;
         child = index.next_sibling[child]) {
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
std::vector<std::uint32_t> number_rows(KeywordIndex& index,
                                       const std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> row_number(index.entry.size(), 0);
  index.row_state.assign(2, 0);
  for (int with_output = 0; with_output < 2; ++with_output) {
    if (with_output == 1)
      index.output_rows_from = static_cast<std::uint32_t>(index.row_state.size());
    for (std::uint32_t state : order) {
      if (index.edge_class[state] == index.boundary_class) continue;
      if (has_output(index, state) != (with_output == 1)) continue;
      row_number[state] = static_cast<std::uint32_t>(index.row_state.size());
      index.row_state.push_back(state);
    }
  }
  index.row_count = static_cast<std::uint32_t>(index.row_state.size());
  return row_number;
}

template <typename Cell>
void fill_table(KeywordIndex& index, const std::vector<std::uint32_t>& next,
                const std::vector<std::uint32_t>& row_number, std::vector<Cell>& table) {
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
    const std::uint32_t state = index.row_state[row];
    const bool after_word =
        row == 0 ? false : (row == 1 || index.class_in_word[index.edge_class[state]] != 0);
    for (std::size_t c = 0; c + 1 < classes; ++c) {
      const bool in_word = index.class_in_word[c] != 0;
      const std::uint32_t target =
          in_word && !after_word ? next[next[state * classes + index.boundary_class] * classes + c]
                                 : next[state * classes + c];
      const std::uint32_t target_row =
          target != 0 ? row_number[target] : (in_word ? KeywordIndex::WORD_ROOT_ROW : 0);
      table[c * rows + row] = static_cast<Cell>(target_row);
    }
  }
}

void build_table(KeywordIndex& index, const std::vector<std::uint32_t>& order) {
  const std::vector<std::uint32_t> next = complete_transitions(index, order);
  const std::vector<std::uint32_t> row_number = number_rows(index, order);
  if (index.row_count <= KeywordIndex::MAX_NARROW_ROWS) {
    fill_table(index, next, row_number, index.narrow_table);
  } else {
    fill_table(index, next, row_number, index.wide_table);
  }
}

}  // namespace

std::uint32_t trie_step(const KeywordIndex& index, std::uint32_t state, std::uint8_t cls) {
  for (;;) {
    std::uint32_t child = child_of(index, state, cls);
    if (child != KeywordIndex::NO_STATE) return child;
    if (state == 0) return 0;
    state = index.failure[state];
  }
}

void drop_table(KeywordIndex& index) {
  index.narrow_table = {};
  index.wide_table = {};
}

void widen_table(KeywordIndex& index) {
  if (index.narrow_table.empty()) return;
  index.wide_table.assign(index.narrow_table.begin(), index.narrow_table.end());
  index.narrow_table = {};
}

void column_offsets(const KeywordIndex& index, const std::array<std::uint8_t, 256>& byte_class,
                    std::array<std::uint32_t, 256>& column) {
  for (unsigned byte = 0; byte < 256; ++byte) column[byte] = byte_class[byte] * index.row_count;
}

KeywordIndex build_keyword_index(const std::vector<std::string_view>& keywords) {
  KeywordIndex index;
  assign_byte_classes(index, keywords);
  index.root_child.assign(index.class_count, KeywordIndex::NO_STATE);
  add_state(index, 0);
  index.entry_length.resize(keywords.size());
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    index.entry_length[i] = static_cast<std::uint32_t>(keywords[i].size());
  }
  std::vector<std::uint8_t> symbols;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (keywords[i].empty()) continue;
    keyword_symbols(index, keywords[i], symbols);
    add_keyword(index, symbols, static_cast<std::uint32_t>(i));
    if (keywords[i].size() > index.longest) index.longest = keywords[i].size();
  }
  std::vector<std::uint32_t> order = link_failures(index);
  // Building the table needs the automaton's own transitions beside it.
  if (2 * (index.entry.size() + 1) * index.class_count <= KeywordIndex::MAX_TABLE_CELLS) {
    build_table(index, order);
  }
  return index;
}

}  // namespace keyswap
