// Reading a text with the search over tokens: the automaton stepped token
// by token from the tokens that begin keywords, which the first pass finds a
// block at a time at the root (token_first_pass.cc).

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "search/token_automaton.h"
#include "search/token_first_pass.h"
#include "search/token_lookup.h"

namespace keyswap {

namespace {

using namespace token_detail;

enum class Walk { output, root, end };

// Reads token after token from `next` in `state`, until one after which a
// keyword ends, or (with `until_root`) one that leaves the automaton at its
// root, or the end of what may be read.
template <bool UNMAPPED>
Walk walk_tokens(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                 const unsigned char* match, std::size_t size, std::size_t scan_end,
                 bool until_root, std::size_t& next, std::uint32_t& state) {
  const std::uint32_t* root_next = index.root_next.data();
  const std::uint32_t* first_output = index.first_output.data();
  for (;;) {
    if (state == 0) {
      if (until_root) return Walk::root;
      while (next < scan_end && alphabet.passed_at_root[match[next]]) ++next;
    }
    if (next >= scan_end) return Walk::end;
    const unsigned char byte = match[next];
    std::uint32_t symbol;
    if (alphabet.in_word[byte]) {
      std::size_t end;
      symbol = UNMAPPED ? read_word(index, alphabet, match, size, next, end)
                        : read_word_bytes(index, alphabet, match, size, next, end);
      if (end > scan_end) return Walk::end;
      next = end;
    } else {
      symbol = alphabet.symbol[byte];
      ++next;
    }
    if (symbol == TokenAutomaton::UNKNOWN) {
      state = 0;
      continue;
    }
    state = state == 0 ? root_next[symbol] : step(index, state, symbol);
    if (first_output[state] != 0) return Walk::output;
  }
}

// Notes a stop of the search after the token just read; true once the
// cursor holds as many as it can.
bool record_stop(TokenCursor& cursor, std::size_t& found) {
  cursor.stops[found++] = TokenCursor::Stop{cursor.next, cursor.state};
  return found == TokenCursor::MAX_STOPS;
}

template <bool UNMAPPED>
std::size_t run_tokens_as(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                          const unsigned char* match, std::size_t size, std::size_t scan_end,
                          TokenCursor& cursor) {
  const std::uint32_t* first_output = index.first_output.data();
  const bool blocks = UNMAPPED;
  std::size_t found = 0;
  for (;;) {
    // A state with no edges steps as its failure state does, and its
    // keywords have been reported: most keywords end in such a state whose
    // failure is the root, and the search goes straight back to the block.
    while (cursor.state != 0 &&
           index.edge_begin[cursor.state] == index.edge_begin[cursor.state + 1]) {
      cursor.state = index.failure[cursor.state];
    }
    if (cursor.state != 0 || !blocks) {
      switch (walk_tokens<UNMAPPED>(index, alphabet, match, size, scan_end, blocks, cursor.next,
                                    cursor.state)) {
        case Walk::output:
          if (record_stop(cursor, found)) return found;
          continue;
        case Walk::end: return found;
        case Walk::root: break;
      }
    }
    if (cursor.anchor_next == cursor.anchor_count) {
      cursor.next = std::max(cursor.next, cursor.block_end);
      if (cursor.next >= scan_end) return found;
      fill_anchors(index, alphabet, match, size, scan_end, cursor);
      continue;
    }
    const TokenCursor::Anchor anchor = cursor.anchors[cursor.anchor_next++];
    const std::size_t start = cursor.block + anchor.start;
    if (start < cursor.next) continue;  // read already, beyond the root
    const std::size_t end = cursor.block + anchor.end;
    if (end > scan_end) {
      cursor.next = start;
      cursor.anchor_next = cursor.anchor_count = 0;
      return found;
    }
    cursor.next = end;
    if ((anchor.state & TokenAutomaton::LEAF) != 0) {
      // The word is a keyword that no other goes on from: the search stays
      // at the root, as the state's failure would take it back there.
      cursor.stops[found++] = TokenCursor::Stop{end, anchor.state};
      if (found == TokenCursor::MAX_STOPS) return found;
      continue;
    }
    cursor.state = anchor.state;
    if (first_output[cursor.state] != 0 && record_stop(cursor, found)) return found;
  }
}

}  // namespace
void first_token(const TokenAlphabet& alphabet, const unsigned char* match, std::size_t size,
                 std::size_t begin, TokenCursor& cursor) {
  std::size_t next = begin;
  if (begin > 0 && alphabet.in_word[match[begin - 1]]) {
    while (next < size && alphabet.in_word[match[next]]) ++next;
  }
  cursor.next = next;
  cursor.state = 0;
  cursor.anchor_count = cursor.anchor_next = 0;
  cursor.block = cursor.block_end = 0;
}

std::size_t run_tokens(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                       const unsigned char* match, std::size_t size, std::size_t scan_end,
                       TokenCursor& cursor) {
  return alphabet.unmapped_words
             ? run_tokens_as<true>(index, alphabet, match, size, scan_end, cursor)
             : run_tokens_as<false>(index, alphabet, match, size, scan_end, cursor);
}

}  // namespace keyswap
