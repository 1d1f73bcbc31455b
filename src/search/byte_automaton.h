// An Aho-Corasick automaton over the lowercased keywords: it reads a text
// once, a byte at a time, and reports at each position every keyword that
// ends there, whatever the number of keywords.
//
// Bytes are folded to ASCII lower case and then to a small set of classes
// (the distinct bytes the keywords use, plus one for the other letters and
// digits and one for all other bytes). A keyword
// may begin with a letter or digit only where the text does not have one
// just before it, so the text is read as if a boundary symbol stood before
// each letter or digit that follows anything else, and keywords hold the
// same symbol at the same places: an occurrence that the automaton reports
// has passed its start test already, and inside a word the automaton stays
// near its root instead of following every suffix.
//
// The trie is kept in a compact form with failure links, which costs memory
// in proportion to the keywords alone; when the keywords' alphabet and size
// allow, a complete table of transitions is built on top of it, so that each
// text byte costs a single lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dictionary/dictionary.h"

namespace keyswap {

// A bit per state, with the number of bits set before each word of 64, so
// that the states whose bit is set are numbered densely by their rank.
struct StateBits {
  std::vector<std::uint64_t> words;
  std::vector<std::uint32_t> before;  // filled by rank_bits
};

inline bool test_bit(const StateBits& bits, std::uint32_t state) {
  return ((bits.words[state >> 6] >> (state & 63)) & 1) != 0;
}

// The bits set in `word`, in a few instructions: std::popcount is a call to
// a library routine where the target has no instruction for it, and ranks
// are taken on the trie's hot path.
constexpr std::uint32_t count_bits(std::uint64_t word) {
  word -= (word >> 1) & 0x5555555555555555U;
  word = (word & 0x3333333333333333U) + ((word >> 2) & 0x3333333333333333U);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FU;
  return static_cast<std::uint32_t>((word * 0x0101010101010101U) >> 56);
}

// The number of states before `state` whose bit is set.
inline std::uint32_t rank_of(const StateBits& bits, std::uint32_t state) {
  const std::uint64_t below = bits.words[state >> 6] & ((std::uint64_t{1} << (state & 63)) - 1);
  return bits.before[state >> 6] + count_bits(below);
}

// One keyword reported where it ends: its entry, its length in bytes, and the
// next output of the same state (a shorter keyword ending there), or
// NO_OUTPUT.
struct KeywordOutput {
  std::uint32_t entry = 0;
  std::uint32_t length = 0;
  std::uint32_t next = 0;
};

struct ByteAutomaton {
  static constexpr std::uint32_t NO_ENTRY = 0xFFFFFFFFU;
  static constexpr std::uint32_t NO_STATE = 0;  // the root is never a child
  static constexpr std::uint32_t NO_OUTPUT = 0xFFFFFFFFU;
  // Largest complete table built, in cells of four bytes (64 MiB): larger
  // dictionaries are matched through the trie alone, whose memory grows only
  // with the keywords.
  static constexpr std::size_t MAX_TABLE_CELLS = std::size_t{1} << 24;
  // Most rows a table of 16-bit cells can number.
  static constexpr std::size_t MAX_NARROW_ROWS = std::size_t{1} << 16;
  static constexpr std::uint32_t WORD_ROOT_ROW = 1;

  // 0: a byte outside words that no keyword uses.
  std::array<std::uint8_t, 256> byte_class{};
  std::uint8_t boundary_class = 1;  // the symbol before a word
  std::uint32_t class_count = 2;

  // The trie; state 0 is the root. The states are numbered depth first,
  // children in the order of their classes, so a state's first child, if it
  // has any, is the state right after it, and a long keyword is a run of
  // states with no links between them. Per state
  // the trie keeps the class of the edge into it, its failure state and
  // three bits (4 bits with their ranks): 5.5 bytes, and a keyword byte
  // costs a state, or two at the start of a word.
  std::vector<std::uint8_t> edge_class;
  std::vector<std::uint32_t> failure;
  std::vector<std::uint32_t> root_child;    // per class: the root's child or NO_STATE
  StateBits has_children;                   // the next state is the first child
  StateBits has_sibling;                    // another child of the same parent follows
  std::vector<std::uint32_t> next_sibling;  // by rank in has_sibling
  // Where a keyword ends, its own or one down the failure chain: the first
  // of the outputs reported there, by rank in has_output.
  StateBits has_output;
  std::vector<std::uint32_t> first_output;
  // One per distinct keyword, in the order of the states where they end.
  std::vector<KeywordOutput> outputs;

  // Per entry: the length of its keyword in bytes.
  std::vector<std::uint32_t> entry_length;

  // Per class: whether its bytes are letters or digits.
  std::vector<std::uint8_t> class_in_word;

  // The complete table, or empty: a row per state and a column per class
  // of text byte, stored column after column, each cell holding the row
  // number of the next state. A step is then `cell[column[byte] + row]`,
  // where the column's offset depends on the byte alone, so the chain from
  // one step to the next is an add and a load. The cells are 16 bits wide
  // where the rows fit (up to about 65,000 states: half the memory, so the
  // rows the text visits most stay in the core's own cache), 32 bits
  // otherwise; only one of the two is filled.
  //
  // The boundary symbol needs no step of its own here: whether the byte
  // before belongs to a word is known from the state (the root comes twice,
  // row 0 after a byte outside a word, row 1 after one inside), so a letter
  // or digit that begins a word steps over the boundary and itself at once,
  // and the states just after a boundary symbol get no row. The other rows
  // follow breadth first, the shallow states the text visits most together;
  // those where a keyword ends come last, from output_rows_from on.
  std::vector<std::uint16_t> narrow_table;
  std::vector<std::uint32_t> wide_table;
  std::uint32_t row_count = 0;  // cells in a column
  std::uint32_t output_rows_from = 0;
  // Per table row from output_rows_from on: its state's first output, and
  // the entry of the state's own keyword where no longer keyword goes on
  // from it (a leaf of the trie), NO_ENTRY elsewhere.
  std::vector<std::uint32_t> row_output;
  std::vector<std::uint32_t> row_leaf_entry;

  std::size_t longest = 0;  // length of the longest keyword
};

// Builds the automaton over the keywords of `keywords` (already
// lowercased). Empty keywords
// are left out; of equal keywords the first one given keeps its entry
// number, which is its position in `keywords`.
ByteAutomaton build_byte_automaton(std::span<const DictEntry> keywords);

// Whether the complete table was built (in either width).
inline bool has_table(const ByteAutomaton& index) {
  return !index.narrow_table.empty() || !index.wide_table.empty();
}

// Leaves the automaton to the trie alone, as for a dictionary too large
// for a complete table.
void drop_table(ByteAutomaton& index);

// Stores the table in 32-bit cells even where 16 bits would hold it, as for
// a dictionary with more states.
void widen_table(ByteAutomaton& index);

// Where each class's column of the table starts, per text byte of that
// class: `byte_class` gives the classes.
void column_offsets(const ByteAutomaton& index, const std::array<std::uint8_t, 256>& byte_class,
                    std::array<std::uint32_t, 256>& column);

// Whether a keyword ends at `state`, its own or one down its failure chain.
inline bool has_output(const ByteAutomaton& index, std::uint32_t state) {
  return test_bit(index.has_output, state);
}

// The first output of a state that has one.
inline std::uint32_t first_output(const ByteAutomaton& index, std::uint32_t state) {
  return index.first_output[rank_of(index.has_output, state)];
}

// One step through the trie and its failure links.
std::uint32_t trie_step(const ByteAutomaton& index, std::uint32_t state, std::uint8_t cls);

}  // namespace keyswap
