#include "search/quoted_text.h"

namespace keyswap {

namespace {

// Walks text[0, size) from `state`, setting to NUL in `masked` (when given)
// each byte that is a quote or lies between a pair.
void walk_quotes(const char* text, char* masked, std::size_t size, QuoteState& state,
                 const ByteMap* map, bool lines) {
  bool open = state.open;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (lines && byte == '\n') {
      open = false;
      continue;
    }
    const bool quote = (map == nullptr ? byte : (*map)[byte]) == '"';
    if (quote) open = !open;
    if ((quote || open) && masked != nullptr) masked[i] = '\0';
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
