// The token automaton's scan, adapted to the shared core: its stops are the
// ends of tokens after which keywords end.
#include <cstddef>
#include <cstdint>

#include "search/decide_and_write.h"
#include "search/token_automaton.h"

namespace keyswap::decide {

namespace {

// The keywords that end at `end` in the token search's `state`: the same
// notes as note_keywords_ending_at makes.
void note_token_keywords_ending_at(Pass& pass, std::size_t end, std::uint32_t state) {
  const TokenAutomaton& tokens = pass.search.tokens;
  for (std::uint32_t found = tokens.first_output[state]; found != 0;
       found = tokens.first_output[tokens.failure[found]]) {
    const std::uint32_t entry = tokens.entry[found];
    if (!note_ending_keyword(pass, end + 1 - tokens.entry_length[entry], end, entry)) return;
  }
}

}  // namespace

// Reads match[begin, scan_end) a token at a time. Keywords end only at the
// end of a token, so at each stop where some do, every keyword ending
// before that token's last byte has been noted: the starts that are final
// by then are decided first, which keeps the starts still noted within one
// keyword's length of each other however long the tokens passed over.
//
// Most stops need no notes: a keyword that ends at a state with no edges
// onward is decided at once where it can be (decide_at_dead_end).
void scan_tokens(Pass& pass, std::size_t begin, std::size_t scan_end) {
  const TokenAutomaton& tokens = pass.search.tokens;
  const TokenAlphabet& alphabet = pass.alphabet.tokens;
  TokenCursor cursor;
  first_token(alphabet, pass.match, pass.size, begin, cursor);
  for (;;) {
    const std::size_t found = run_tokens(tokens, alphabet, pass.match, pass.size, scan_end, cursor);
    if (found == 0) break;
    for (std::size_t i = 0; i < found; ++i) {
      const std::size_t end = cursor.stops[i].next - 1;
      if (pass.pending != NONE) {
        if (end > 0) decide_final(pass, end - 1);
        if (pass.full) return;
      }
      const std::uint32_t state = cursor.stops[i].state;
      if ((state & TokenAutomaton::LEAF) != 0) {
        // A whole word, so no letter or digit follows it, whose only
        // keyword is itself.
        const std::uint32_t entry = state & ~TokenAutomaton::LEAF;
        if (decide_at_dead_end(pass, end, entry)) {
          if (pass.full) return;
          continue;
        }
        note_start(pass, end + 1 - tokens.entry_length[entry], end, entry);
        continue;
      }
      // No keyword that begins before the stretch the state stands for can
      // still end, so the starts before it are final.
      if (pass.pending != NONE) {
        decide_before(pass, end + 1 - tokens.depth[state], end);
        if (pass.full) return;
      }
      if (!ends_word(pass, end)) continue;
      const bool dead_end = tokens.edge_begin[state] == tokens.edge_begin[state + 1];
      if (decide_at_dead_end(pass, end,
                             dead_end ? tokens.entry[state] : TokenAutomaton::NO_ENTRY)) {
        if (pass.full) return;
        continue;
      }
      // Noting a start never fills the output.
      note_token_keywords_ending_at(pass, end, state);
    }
  }
  if (scan_end > 0) decide_final(pass, scan_end - 1);
}

}  // namespace keyswap::decide
