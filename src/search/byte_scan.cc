// The byte automaton's scans: a lookup per byte through its complete
// table, two texts at once through it, or a step through its trie.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "search/byte_automaton.h"
#include "search/decide_and_write.h"

namespace keyswap::decide {

namespace {

// `end`.
void note_keywords_ending_at(Pass& pass, std::size_t end, std::uint32_t found) {
  const std::vector<KeywordOutput>& outputs = pass.search.bytes.outputs;
  do {
    const KeywordOutput output = outputs[found];
    if (!note_ending_keyword(pass, end + 1 - output.length, end, output.entry)) return;
    found = output.next;
  } while (found != ByteAutomaton::NO_OUTPUT);
}

// The complete table in the width it was built in.
template <typename Cell>
const Cell* cells_of(const ByteAutomaton& index);
template <>
const std::uint16_t* cells_of<std::uint16_t>(const ByteAutomaton& index) {
  return index.narrow_table.data();
}
template <>
const std::uint32_t* cells_of<std::uint32_t>(const ByteAutomaton& index) {
  return index.wide_table.data();
}

// Steps through the complete table from `end` until a state where a
// keyword ends, or until `limit`; returns the position after the last byte
// read. Kept free of calls so that its state stays in registers.
template <typename Cell>
std::size_t run_table(const ByteAutomaton& index, const MatchAlphabet& alphabet,
                      const unsigned char* match, std::size_t end, std::size_t limit,
                      std::uint32_t& row) {
  const Cell* table = cells_of<Cell>(index);
  const std::uint32_t* column = alphabet.column.data();
  const std::uint32_t output_rows_from = index.output_rows_from;
  std::uint32_t current = row;
  while (end < limit) {
    current = table[column[match[end++]] + current];
    if (current >= output_rows_from) break;
  }
  row = current;
  return end;
}

// Handles what the scan met at `end`, the last byte read: the keywords
// ending there, and the starts that have become final. A keyword ending at
// a leaf of the trie is decided at once where it can be.
void settle(Pass& pass, std::size_t end, std::uint32_t row) {
  const ByteAutomaton& index = pass.search.bytes;
  if (row >= index.output_rows_from && ends_word(pass, end)) {
    const std::uint32_t output_row = row - index.output_rows_from;
    if (decide_at_dead_end(pass, end, index.row_leaf_entry[output_row])) return;
    note_keywords_ending_at(pass, end, index.row_output[output_row]);
  }
  decide_final(pass, end);
}

std::uint32_t first_row(const Pass& pass, std::size_t begin) {
  const bool after_word = begin > 0 && pass.alphabet.in_word[pass.match[begin - 1]];
  return after_word ? ByteAutomaton::WORD_ROOT_ROW : 0;
}

// Reads match[next, scan_end) through the complete table, one lookup per
// byte, from the state `row`.
template <typename Cell>
void scan_table(Pass& pass, std::size_t next, std::size_t scan_end, std::uint32_t row) {
  const ByteAutomaton& index = pass.search.bytes;
  while (next < scan_end && !pass.full) {
    next = run_table<Cell>(index, pass.alphabet, pass.match, next, scan_limit(pass, scan_end), row);
    settle(pass, next - 1, row);
  }
}

// Two texts through the complete table at once. Each byte's lookup depends
// on the one before it, so a single text keeps the processor waiting on
// every lookup; two independent texts let it overlap them. The two states
// and positions are plain locals so that they stay in registers. Once one
// text is done the other goes on alone.
template <typename Cell>
void scan_table_pair(Pass& a, std::size_t a_next, std::size_t a_end, Pass& b, std::size_t b_next,
                     std::size_t b_end) {
  const ByteAutomaton& index = a.search.bytes;
  const Cell* table = cells_of<Cell>(index);
  const std::uint32_t output_rows_from = index.output_rows_from;
  const std::uint32_t* a_column = a.alphabet.column.data();
  const std::uint32_t* b_column = b.alphabet.column.data();
  const unsigned char* a_match = a.match;
  const unsigned char* b_match = b.match;
  std::uint32_t a_row = first_row(a, a_next);
  std::uint32_t b_row = first_row(b, b_next);
  auto room = [](const Pass& pass, std::size_t next, std::size_t end) {
    return pass.full ? 0 : scan_limit(pass, end) - next;
  };
  for (;;) {
    // Steps both texts can take before one of them must stop.
    std::size_t steps = std::min(room(a, a_next, a_end), room(b, b_next, b_end));
    if (steps == 0) break;
    while (steps > 0) {
      --steps;
      a_row = table[a_column[a_match[a_next++]] + a_row];
      b_row = table[b_column[b_match[b_next++]] + b_row];
      if (a_row >= output_rows_from || b_row >= output_rows_from) [[unlikely]] {
        // A text where keywords end is dealt with alone; the other steps
        // on. Most such ends are followed by a letter or digit and count
        // for nothing.
        if (a_row >= output_rows_from && ends_word(a, a_next - 1)) {
          settle(a, a_next - 1, a_row);
          steps = std::min(steps, room(a, a_next, a_end));
        }
        if (b_row >= output_rows_from && ends_word(b, b_next - 1)) {
          settle(b, b_next - 1, b_row);
          steps = std::min(steps, room(b, b_next, b_end));
        }
      }
    }
    // The keywords ending here have been noted already.
    decide_final(a, a_next - 1);
    decide_final(b, b_next - 1);
  }
  scan_table<Cell>(a, a_next, a_end, a_row);
  scan_table<Cell>(b, b_next, b_end, b_row);
}

// The same through the trie and its failure links, for dictionaries too
// large for a complete table.
void scan_trie(Pass& pass, std::size_t begin, std::size_t scan_end) {
  const ByteAutomaton& index = pass.search.bytes;
  const MatchAlphabet& alphabet = pass.alphabet;
  const unsigned char* match = pass.match;
  std::uint32_t state = 0;
  bool previous_in_word = begin > 0 && alphabet.in_word[match[begin - 1]];
  for (std::size_t end = begin; end < scan_end && !pass.full; ++end) {
    const unsigned char byte = match[end];
    const bool in_word = alphabet.in_word[byte];
    if (in_word && !previous_in_word) state = trie_step(index, state, index.boundary_class);
    previous_in_word = in_word;
    state = trie_step(index, state, alphabet.byte_class[byte]);
    if (has_output(index, state) && ends_word(pass, end)) {
      note_keywords_ending_at(pass, end, first_output(index, state));
    }
    decide_final(pass, end);
  }
}

}  // namespace

void scan_bytes(Pass& pass, std::size_t begin, std::size_t scan_end) {
  const ByteAutomaton& index = pass.search.bytes;
  if (!index.narrow_table.empty()) {
    scan_table<std::uint16_t>(pass, begin, scan_end, first_row(pass, begin));
  } else if (!index.wide_table.empty()) {
    scan_table<std::uint32_t>(pass, begin, scan_end, first_row(pass, begin));
  } else {
    scan_trie(pass, begin, scan_end);
  }
}

void scan_bytes_pair(Pass& a, std::size_t a_begin, std::size_t a_end, Pass& b, std::size_t b_begin,
                     std::size_t b_end) {
  if (!a.search.bytes.narrow_table.empty()) {
    scan_table_pair<std::uint16_t>(a, a_begin, a_end, b, b_begin, b_end);
  } else {
    scan_table_pair<std::uint32_t>(a, a_begin, a_end, b, b_begin, b_end);
  }
}

}  // namespace keyswap::decide
