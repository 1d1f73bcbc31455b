#include "search/quoted_text.h"

namespace keyswap {

void mask_quoted(char* match, std::size_t size, QuoteState& state, const ByteMap* map, bool lines) {
  bool open = state.open;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(match[i]);
    if (lines && byte == '\n') {
      open = false;
      continue;
    }
    const bool quote = (map == nullptr ? byte : (*map)[byte]) == '"';
    if (quote) open = !open;
    if (quote || open) match[i] = '\0';
  }
  state.open = open;
}

}  // namespace keyswap
