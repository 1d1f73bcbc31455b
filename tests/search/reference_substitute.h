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
#include "search/translation_rules.h"

namespace keyswap::testing {

std::string reference_substitute(const std::vector<DictEntry>& list_order, std::string_view match,
                                 std::string_view source, const ByteMap* replacement_map);

inline std::string reference_substitute(const std::vector<DictEntry>& list_order,
                                        std::string_view text) {
  return reference_substitute(list_order, text, text, nullptr);
}

// The straightforward search under translation rules. With skip_quoted, a
// double quote in `match` opens a quoted string and the next one closes it
// (an unclosed one runs to the end of the text, or with `lines` to the end
// of its line); no occurrence covers a quote or a byte between two, and such
// a byte beside an occurrence counts as no letter or digit. With keep_case,
// each inserted replacement takes the case of the occurrence in `source`,
// judged by its ASCII letters: more than one and none small gives all
// capitals; one capital, or a capital and only small ones after it, gives a
// capital first letter; anything else leaves it as the dictionary has it.
std::string reference_substitute(const std::vector<DictEntry>& list_order, std::string_view match,
                                 std::string_view source, const ByteMap* replacement_map,
                                 TranslationRules rules, bool lines);

// Translates `text` through substitute_span in pieces of `piece` bytes, the
// way a stream is translated, carrying undecided bytes into the next piece.
std::string substitute_in_pieces(const SearchEngine& search, const std::string& text,
                                 std::size_t piece);

// Translates a whole text in place through one substitute_span call, as a
// label is translated.
void substitute_whole(const SearchEngine& search, std::string& text);

}  // namespace keyswap::testing
