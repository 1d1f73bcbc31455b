#include "dictionary/keyword_index.h"

#include "dictionary/substitute.h"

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
  index.class_count = next;
}

std::uint32_t add_state(KeywordIndex& index, std::uint32_t depth, std::uint8_t cls) {
  auto state = static_cast<std::uint32_t>(index.entry.size());
  index.first_child.push_back(KeywordIndex::NO_STATE);
  index.next_sibling.push_back(KeywordIndex::NO_STATE);
  index.edge_class.push_back(cls);
  index.failure.push_back(0);
  index.entry.push_back(KeywordIndex::NO_ENTRY);
  index.depth.push_back(depth);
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

void add_keyword(KeywordIndex& index, std::string_view word, std::uint32_t entry) {
  std::uint32_t state = 0;
  for (char c : word) {
    std::uint8_t cls = index.byte_class[static_cast<unsigned char>(c)];
    std::uint32_t child = child_of(index, state, cls);
    if (child == KeywordIndex::NO_STATE) {
      child = add_state(index, index.depth[state] + 1, cls);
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
    index.has_output[state] = index.entry[state] != KeywordIndex::NO_ENTRY ||
                              index.next_output[state] != KeywordIndex::NO_STATE;
    for (std::uint32_t child = index.first_child[state]; child != KeywordIndex::NO_STATE;
         child = index.next_sibling[child]) {
      index.failure[child] = trie_step_class(index, fail, index.edge_class[child]);
      order.push_back(child);
    }
  }
  return order;
}

void build_table(KeywordIndex& index, const std::vector<std::uint32_t>& order) {
  const std::size_t classes = index.class_count;
  index.table.assign(index.entry.size() * classes, 0);
  auto flagged = [&](std::uint32_t state) {
    return index.has_output[state] != 0 ? (state | KeywordIndex::OUTPUT_FLAG) : state;
  };
  for (std::size_t c = 0; c < classes; ++c) {
    std::uint32_t child = index.root_child[c];
    if (child != KeywordIndex::NO_STATE) index.table[c] = flagged(child);
  }
  // A state's row is its failure state's row with its own edges over it.
  for (std::uint32_t state : order) {
    std::size_t row = static_cast<std::size_t>(state) * classes;
    std::size_t fail_row = static_cast<std::size_t>(index.failure[state]) * classes;
    for (std::size_t c = 0; c < classes; ++c) index.table[row + c] = index.table[fail_row + c];
    for (std::uint32_t child = index.first_child[state]; child != KeywordIndex::NO_STATE;
         child = index.next_sibling[child]) {
      index.table[row + index.edge_class[child]] = flagged(child);
    }
  }
}

}  // namespace

std::uint32_t trie_step_class(const KeywordIndex& index, std::uint32_t state, std::uint8_t cls) {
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
  add_state(index, 0, 0);
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (keywords[i].empty()) continue;
    add_keyword(index, keywords[i], static_cast<std::uint32_t>(i));
    if (keywords[i].size() > index.longest) index.longest = keywords[i].size();
  }
  std::vector<std::uint32_t> order = link_failures(index);
  if (index.entry.size() * index.class_count <= KeywordIndex::MAX_TABLE_CELLS) {
    build_table(index, order);
  }
  return index;
}

}  // namespace keyswap
