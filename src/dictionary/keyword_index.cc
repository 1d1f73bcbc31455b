#include "dictionary/keyword_index.h"

#include "dictionary/substitute.h"
#include "platform/memory_hints.h"

namespace keyswap {

namespace {

// One class per distinct (lowercased) byte the keywords use; class 0 stands
// for every byte no keyword holds. Upper-case letters share the class of
// their lower-case forms, so the text needs no lowercasing of its own.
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
  index.keyword_length.push_back(0);
  index.next_output.push_back(KeywordIndex::NO_STATE);
  index.has_output.push_back(0);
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

void add_keyword(KeywordIndex& index, const std::vector<std::uint8_t>& symbols, std::size_t length,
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
  if (index.entry[state] == KeywordIndex::NO_ENTRY) {
    index.entry[state] = entry;
    index.keyword_length[state] = static_cast<std::uint32_t>(length);
  }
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
    index.has_output[state] = index.entry[state] != KeywordIndex::NO_ENTRY ||
                              index.next_output[state] != KeywordIndex::NO_STATE;
    for (std::uint32_t child = index.first_child[state]; child != KeywordIndex::NO_STATE;
         child = index.next_sibling[child]) {
      index.failure[child] = trie_step(index, fail, index.edge_class[child]);
      order.push_back(child);
    }
  }
  return order;
}

// Table columns for the bytes: a byte inside a word uses its class; a
// letter or digit that begins a word uses the start column of its class.
void assign_columns(KeywordIndex& index, std::vector<std::uint8_t>& start_class_of_column) {
  std::vector<std::uint16_t> start_column(index.class_count, 0);
  std::uint32_t width = index.class_count;
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint8_t cls = index.byte_class[byte];
    index.column[byte] = cls;
    index.column[256 + byte] = cls;
    // Class 0 leads to the root whatever comes before it.
    if (cls == 0 || !is_alphanumeric(static_cast<unsigned char>(byte))) continue;
    if (start_column[cls] == 0) {
      start_column[cls] = static_cast<std::uint16_t>(width++);
      start_class_of_column.push_back(cls);
    }
    index.column[byte] = start_column[cls];
  }
  index.table_width = width;
}

void build_table(KeywordIndex& index, const std::vector<std::uint32_t>& order) {
  std::vector<std::uint8_t> start_classes;  // the class of each start column
  assign_columns(index, start_classes);
  const std::size_t width = index.table_width;
  const std::size_t states = index.entry.size();

  // Number the states so that those where a keyword ends come last, each
  // group in the order the trie was built: the states along one keyword stay
  // next to each other, which suits the walk through a word better than
  // breadth-first order (measured).
  std::vector<std::uint32_t> row_number(states);
  index.row_state.assign(states, 0);
  std::uint32_t next = 0;
  for (int with_output = 0; with_output < 2; ++with_output) {
    if (with_output == 1) index.output_rows_from = static_cast<std::uint32_t>(next * width);
    for (std::uint32_t state = 0; state < states; ++state) {
      if ((index.has_output[state] != 0) != (with_output == 1)) continue;
      row_number[state] = next;
      index.row_state[next++] = state;
    }
  }
  auto row_of = [&](std::uint32_t state) {
    return static_cast<std::uint32_t>(row_number[state] * width);
  };

  index.table.reserve(states * width);
  prefer_huge_pages(index.table.data(), states * width * sizeof(std::uint32_t));
  index.table.assign(states * width, 0);
  for (std::size_t c = 0; c < index.class_count; ++c) {
    std::uint32_t child = index.root_child[c];
    if (child != KeywordIndex::NO_STATE) index.table[c] = row_of(child);
  }
  // A state's row is its failure state's row with its own edges over it;
  // breadth-first order completes every failure state first.
  for (std::uint32_t state : order) {
    std::size_t row = row_of(state);
    std::size_t fail_row = row_of(index.failure[state]);
    for (std::size_t c = 0; c < index.class_count; ++c) {
      index.table[row + c] = index.table[fail_row + c];
    }
    for (std::uint32_t child = index.first_child[state]; child != KeywordIndex::NO_STATE;
         child = index.next_sibling[child]) {
      index.table[row + index.edge_class[child]] = row_of(child);
    }
  }
  // A start column is the boundary symbol followed by its class.
  for (std::size_t row = 0; row < index.table.size(); row += width) {
    std::size_t after_boundary = index.table[row + index.boundary_class];
    for (std::size_t k = 0; k < start_classes.size(); ++k) {
      index.table[row + index.class_count + k] = index.table[after_boundary + start_classes[k]];
    }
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

KeywordIndex build_keyword_index(const std::vector<std::string_view>& keywords) {
  KeywordIndex index;
  assign_byte_classes(index, keywords);
  index.root_child.assign(index.class_count, KeywordIndex::NO_STATE);
  add_state(index, 0);
  std::vector<std::uint8_t> symbols;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (keywords[i].empty()) continue;
    keyword_symbols(index, keywords[i], symbols);
    add_keyword(index, symbols, keywords[i].size(), static_cast<std::uint32_t>(i));
    if (keywords[i].size() > index.longest) index.longest = keywords[i].size();
  }
  std::vector<std::uint32_t> order = link_failures(index);
  // Start columns add at most one column per letter and digit.
  if (index.entry.size() * (index.class_count + 36) <= KeywordIndex::MAX_TABLE_CELLS) {
    build_table(index, order);
  }
  return index;
}

}  // namespace keyswap
