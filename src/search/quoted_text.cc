#include "search/quoted_text.h"

#include <cstring>

namespace keyswap {

namespace {

// Where the next quote is in text[from, size), or `size`. Without a map a
// quote is one byte value, found as the C library finds bytes: quotes are
// rare, and most of a text is passed over here.
std::size_t next_quote(const char* text, std::size_t from, std::size_t size, const ByteMap* map) {
  if (map == nullptr) {
    const void* quote = std::memchr(text + from, '"', size - from);
    return quote == nullptr ? size
                            : static_cast<std::size_t>(static_cast<const char*>(quote) - text);
  }
  while (from < size && (*map)[static_cast<unsigned char>(text[from])] != '"') ++from;
  return from;
}

// Where a quoted string that is open at `from` ends: at its closing quote,
// at a line end (with `lines`), or at `size`.
std::size_t string_end(const char* text, std::size_t from, std::size_t size, const ByteMap* map,
                       bool lines) {
  for (; from < size; ++from) {
    const auto byte = static_cast<unsigned char>(text[from]);
    if ((map == nullptr ? byte : (*map)[byte]) == '"' || (lines && byte == '\n')) break;
  }
  return from;
}

// Walks text[0, size) from `state`, setting to NUL in `masked` (when given)
// each byte that is a quote or lies between a pair. `masked` may be `text`:
// each byte is read before it is masked.
void walk_quotes(const char* text, char* masked, std::size_t size, QuoteState& state,
                 const ByteMap* map, bool lines) {
  bool open = state.open;
  std::size_t at = 0;
  while (at < size) {
    if (!open) {
      at = next_quote(text, at, size, map);
      if (at == size) break;
      if (masked != nullptr) masked[at] = '\0';
      open = true;
      ++at;
      continue;
    }
    // The string runs to `end`; a closing quote is masked with it, a line
    // end is not.
    const std::size_t end = string_end(text, at, size, map, lines);
    const bool closed_by_quote = end < size && !(lines && text[end] == '\n');
    if (masked != nullptr) std::memset(masked + at, 0, end - at + (closed_by_quote ? 1 : 0));
    open = end == size;
    at = end + 1;
  }
  state.open = open;
}

}  // namespace

void mask_quoted(char* match, std::size_t size, QuoteState& state, const ByteMap* map, bool lines) {
  walk_quotes(match, match, size, state, map, lines);
}

void pass_quoted(const char* text, std::size_t size, QuoteState& state, const ByteMap* map,
                 bool lines) {
  walk_quotes(text, nullptr, size, state, map, lines);
}

std::string_view mask_window(QuotedWindow& quoted, std::string_view held) {
  quoted.match.assign(held);
  QuoteState state = quoted.at_first;
  mask_quoted(quoted.match.data(), quoted.match.size(), state, nullptr, true);
  return quoted.match;
}

void drop_from_window(QuotedWindow& quoted, std::string_view held, std::size_t dropped) {
  pass_quoted(held.data(), dropped, quoted.at_first, nullptr, true);
}

}  // namespace keyswap
