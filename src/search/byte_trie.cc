// The byte automaton's trie: the byte classes, the keywords in the order
// of their symbols, and the trie built from them depth first.

#include "search/byte_build.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace keyswap::byte_detail {

namespace {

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

// The state at place `at` of the last keyword's path.
std::uint32_t state_on_path(const TrieBuild& build, std::size_t at) {
  const auto run =
      std::upper_bound(build.path.begin(), build.path.end(), at,
                       [](std::size_t place, const PathRun& r) { return place < r.at; });
  return std::prev(run)->first + static_cast<std::uint32_t>(at - std::prev(run)->at);
}

}  // namespace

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

void link_siblings(ByteAutomaton& index, TrieBuild& build) {
  std::sort(build.siblings.begin(), build.siblings.end());
  for (const auto& [state, sibling] : build.siblings) set_bit(index.has_sibling, state);
  rank_bits(index.has_sibling, index.edge_class.size());
  index.next_sibling.reserve(build.siblings.size());
  for (const auto& link : build.siblings) index.next_sibling.push_back(link.second);
  build.siblings = {};
}

}  // namespace keyswap::byte_detail

namespace keyswap {

using namespace byte_detail;

std::uint32_t trie_step(const ByteAutomaton& index, std::uint32_t state, std::uint8_t cls) {
  for (;;) {
    std::uint32_t child = child_of(index, state, cls);
    if (child != ByteAutomaton::NO_STATE) return child;
    if (state == 0) return 0;
    state = index.failure[state];
  }
}

}  // namespace keyswap
