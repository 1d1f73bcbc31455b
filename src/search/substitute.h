// Whole-word, ASCII-case-insensitive keyword replacement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "dictionary/ascii.h"
#include "search/letter_case.h"
#include "search/search_engine.h"

namespace keyswap {

using ByteMap = std::array<unsigned char, 256>;

// One keyword occurrence that a translation replaced: where it stood in the
// matched text, how long it was, and its entry in Dictionary::entries.
struct Replacement {
  std::size_t start = 0;
  std::size_t length = 0;
  std::uint32_t entry = 0;
};

// A text to translate, seen twice: `match` is where keywords are looked for
// and boundaries judged, `source` supplies every byte outside a replaced
// keyword. Both have the same length; mostly they are the same bytes (a
// worksheet label is matched in another character set than it is stored in).
struct SubstitutionText {
  std::string_view match;
  std::string_view source;
  // Applied to each byte of an inserted replacement; null inserts it as is.
  const ByteMap* replacement_map = nullptr;
  // Applied to each byte of `match` before it is compared with keywords,
  // as if the text had been converted first; null compares bytes as they are.
  const ByteMap* match_map = nullptr;
  // Once a replacement makes the output longer than this, translation stops
  // right after that replacement, as if the text ended there with more to
  // follow: the caller can write out what it has and present the rest again.
  // So however much the replacements expand a text, the output holds at most
  // this plus one replacement.
  std::size_t output_limit = std::numeric_limits<std::size_t>::max();
  // When set, each replacement made is appended here, in text order.
  std::vector<Replacement>* replacements = nullptr;
  // When set, each replacement that wrote a to-word is counted here (as
  // replacements_made counts them), for a caller that needs no list.
  std::size_t* replaced = nullptr;
  // When set, each replacement inserted takes the case pattern of the
  // occurrence it replaces in `source`, by the letters of the set `source`
  // is stored in (apply_case); null inserts it as the dictionary has it. A
  // keyword without a replacement line keeps its occurrence either way.
  const CaseRule* case_rule = nullptr;
};

// Translates `text` from position `begin` on and appends the result to
// `out`. The byte before `begin`, if any, is context for the first word
// boundary; begin 0 is the start of the text.
//
// The occurrence replaced is the earliest one at or after the position that
// passes both boundary tests (not preceded by a letter or digit when its own
// first byte is one; not followed by a letter or digit); at one position the
// longest keyword wins, then the earlier dictionary line. Replacement text is
// never searched again; the search resumes right after the keyword.
//
// With `more_follows` false the text ends at its last byte. With it true the
// text goes on beyond `match`: only positions whose outcome cannot depend on
// bytes still to come are translated, and the result is the position where
// translation stopped; the caller presents the rest again, from one byte
// before that position, with more text behind it. A translation cut short by
// the output limit returns the same way, whatever `more_follows` says; the
// caller tells it apart by the output having passed the limit.
std::size_t substitute_span(const SearchEngine& search, SearchScratch& scratch,
                            const SubstitutionText& text, std::size_t begin, bool more_follows,
                            std::string& out);

// One call's worth of substitute_span: the text, where to begin, whether
// more follows, and where the result goes.
struct SubstitutionJob {
  const SubstitutionText& text;
  std::size_t begin = 0;
  bool more_follows = false;
  std::string& out;
};

// The most texts substitute_together scans at once: one per text of a
// scratch. Two, not more: with more texts a keyword ends in one of them
// every few steps, and each end stalls all.
inline constexpr std::size_t MAX_TOGETHER = std::tuple_size_v<decltype(SearchScratch::texts)>;

// Up to MAX_TOGETHER independent substitute_span calls at once, with the
// same results; the scans of the texts are interleaved so that the
// processor can overlap them. Sets `stops[i]` to where job i stopped.
void substitute_together(const SearchEngine& search, SearchScratch& scratch,
                         std::span<const SubstitutionJob> jobs, std::span<std::size_t> stops);

// How many streams a text of `size` bytes is best cut into for
// substitute_together: two where the engine scans two texts at once faster
// than one and the text is long enough to gain, one otherwise. Every caller
// that cuts work into streams asks this.
std::size_t streams_for(const SearchEngine& search, std::size_t size);

// How many of `replacements` wrote a to-word: the others are keywords with
// no to-line, left as they stood, which a count of what a translation
// replaced leaves out.
std::size_t replacements_made(const SearchEngine& search,
                              std::span<const Replacement> replacements);

}  // namespace keyswap
