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

std::uint32_t add_state(KeywordIndex& index, std::uint32_t depth) {
  auto state = static_cast<std::uint32_t>(index.entry.size());
  index.transitions.resize(index.transitions.size() + index.class_count, 0);
  index.entry.push_back(KeywordIndex::NO_ENTRY);
  index.depth.push_back(depth);
  index.next_output.push_back(0);
  return state;
}

void add_keyword(KeywordIndex& index, std::string_view word, std::uint32_t entry) {
  std::uint32_t state = 0;
  for (char c : word) {
    std::size_t cell = static_cast<std::size_t>(state) * index.class_count +
                       index.byte_class[static_cast<unsigned char>(c)];
    if (index.transitions[cell] == 0) {
      std::uint32_t child = add_state(index, index.depth[state] + 1);
      index.transitions[cell] = child;  // `transitions` may have moved
    }
    state = index.transitions[cell];
  }
  if (index.entry[state] == KeywordIndex::NO_ENTRY) index.entry[state] = entry;
}

// Turns the trie into a complete automaton, breadth first: a missing
// transition takes the one of the failure state, and each state learns the
// nearest state down its failure chain where a keyword ends.
void complete_transitions(KeywordIndex& index) {
  const std::uint32_t classes = index.class_count;
  std::vector<std::uint32_t> failure(index.entry.size(), 0);
  std::vector<std::uint32_t> queue;
  queue.reserve(index.entry.size());
  for (std::uint32_t c = 0; c < classes; ++c) {
    std::uint32_t child = index.transitions[c];
    if (child != 0) queue.push_back(child);
  }
  for (std::size_t head = 0; head < queue.size(); ++head) {
    std::uint32_t state = queue[head];
    std::uint32_t fail = failure[state];
    index.next_output[state] =
        index.entry[fail] != KeywordIndex::NO_ENTRY ? fail : index.next_output[fail];
    for (std::uint32_t c = 0; c < classes; ++c) {
      std::size_t cell = static_cast<std::size_t>(state) * classes + c;
      std::uint32_t fallback = index.transitions[static_cast<std::size_t>(fail) * classes + c];
      // Children are always numbered above their parent, so a non-zero cell
      // here is a trie edge; cells of states already handled are complete.
      if (index.transitions[cell] != 0 && index.transitions[cell] > state) {
        failure[index.transitions[cell]] = fallback;
        queue.push_back(index.transitions[cell]);
      } else {
        index.transitions[cell] = fallback;
      }
    }
  }
}

void flag_output_states(KeywordIndex& index) {
  for (std::uint32_t& target : index.transitions) {
    if (index.entry[target] != KeywordIndex::NO_ENTRY || index.next_output[target] != 0) {
      target |= KeywordIndex::OUTPUT_FLAG;
    }
  }
}

}  // namespace

KeywordIndex build_keyword_index(const std::vector<std::string_view>& keywords) {
  KeywordIndex index;
  assign_byte_classes(index, keywords);
  add_state(index, 0);
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (keywords[i].empty()) continue;
    add_keyword(index, keywords[i], static_cast<std::uint32_t>(i));
    if (keywords[i].size() > index.longest) index.longest = keywords[i].size();
  }
  complete_transitions(index);
  flag_output_states(index);
  return index;
}

}  // namespace keyswap
