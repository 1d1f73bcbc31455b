// The straightforward search, kept as an oracle: for every entry in list
// order, the first occurrence at or after the position that passes both
// boundary tests; the earliest position wins, ties go to the list order.
// Slow (one substring search per entry per step) and obviously right.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary.h"
#include "search/substitute.h"

namespace keyswap::testing {

std::string reference_substitute(const std::vector<DictEntry>& list_order, std::string_view match,
                                 std::string_view source, const ByteMap* replacement_map);

inline std::string reference_substitute(const std::vector<DictEntry>& list_order,
                                        std::string_view text) {
  return reference_substitute(list_order, text, text, nullptr);
}

// Translates `text` through substitute_span in pieces of `piece` bytes, the
// way a stream is translated, carrying undecided bytes into the next piece.
std::string substitute_in_pieces(const SearchEngine& search, const std::string& text,
                                 std::size_t piece);

// Translates a whole text in place through one substitute_span call, as a
// label is translated.
void substitute_whole(const SearchEngine& search, std::string& text);

}  // namespace keyswap::testing
