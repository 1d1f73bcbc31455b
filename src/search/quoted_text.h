// Quoted strings hidden from the search: in the view of a text that
// keywords are matched in, each double quote and every byte between a pair
// of them is set to NUL, while the text itself is copied as it stands. A
// NUL is in no keyword and is neither a letter nor a digit, so no keyword
// inside quotes matches, none spans a quote, and a keyword beside a quote is
// judged as beside any other byte that is not part of a word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "search/substitute.h"

namespace keyswap {

// Where a quote stands open: at the start of `match` on the way in, at its
// end on the way out, so that a text masked in pieces is masked as a whole.
struct QuoteState {
  bool open = false;
};

// Masks the quoted strings of match[0, size). A byte is a quote when it is
// '"' as read through `map` (null: as it is), so that a text stored in one
// character set and matched in another finds its quotes where the search
// reads them. With `lines`, a line end closes an open quote (a text file's
// quote runs to the end of its line); otherwise it runs to the end of the
// text.
void mask_quoted(char* match, std::size_t size, QuoteState& state, const ByteMap* map, bool lines);

// Moves `state` over text[0, size) as mask_quoted would, changing nothing:
// for a text masked again from a later position.
void pass_quoted(const char* text, std::size_t size, QuoteState& state, const ByteMap* map,
                 bool lines);

// The match view of a text file read in windows: the bytes a window holds,
// copied and masked from the quote state at the first of them. A line end
// closes a quote, and a quote open at a window's end stays open into the
// next.
struct QuotedWindow {
  QuoteState at_first;  // at the first byte the window holds
  std::string match;
};

// The match view of `held`, the bytes the window holds.
std::string_view mask_window(QuotedWindow& quoted, std::string_view held);

// Moves the state past the first `dropped` bytes of `held`, which the
// window drops before it holds the next.
void drop_from_window(QuotedWindow& quoted, std::string_view held, std::size_t dropped);

}  // namespace keyswap
