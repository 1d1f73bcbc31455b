// The first line on which each of many texts was seen, ASCII case aside,
// held compactly: the texts one after another in one string and an open
// table of their numbers, about sixteen bytes a text besides its bytes, so
// that a dictionary of millions of entries is checked in a fraction of the
// memory that a map of strings takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keyswap {

struct FirstLines {
  std::string texts;                  // each text as first seen, one after another
  std::vector<std::uint32_t> starts;  // where each begins in `texts`, and where the last ends
  std::vector<std::uint32_t> lines;   // the line of each
  std::vector<std::uint32_t> slots;   // a text's number + 1, or 0 for a free slot
};

struct Sighting {
  bool first = true;          // not seen before: noted now
  std::size_t line = 0;       // the line it was first seen on
  std::string_view as_first;  // as it was written then; valid until the next call
};

// Looks `text` up, ASCII case aside, and notes it on `line` if it is new.
// Texts and lines must stay below 4 GiB and 2^32 (a dictionary file is far
// smaller).
Sighting see_text(FirstLines& seen, std::string_view text, std::size_t line);

}  // namespace keyswap
