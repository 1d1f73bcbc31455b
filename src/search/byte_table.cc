// The byte automaton's complete table: a row per state a text can be in
// between two steps and a column per class of byte.

#include "search/byte_build.h"

#include <algorithm>
#include <vector>

#include "platform/memory_hints.h"

namespace keyswap::byte_detail {

namespace {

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

}  // namespace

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

}  // namespace keyswap::byte_detail

namespace keyswap {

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

}  // namespace keyswap
