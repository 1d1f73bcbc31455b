// The first pass of the search over tokens at the root.
#pragma once

#include <cstddef>

#include "search/token_automaton.h"

namespace keyswap::token_detail {

// The first pass over a block at the root: every token there that begins a
// keyword (a word the keywords begin with, or such a byte), with the state
// it leads to. Words are found 64 bytes at a time from masks of the bytes
// that are letters or digits and of those that begin keywords, and all of
// the block's words are looked up before the automaton looks at any, so the
// lookups, independent of each other, overlap, and the automaton visits
// only the tokens that matter.
void fill_anchors(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                  const unsigned char* match, std::size_t size, std::size_t scan_end,
                  TokenCursor& cursor);

}  // namespace keyswap::token_detail
