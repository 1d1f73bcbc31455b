#include "worksheet/charset.h"

namespace keyswap {

void translate_text(const ByteMap& table, std::string_view text, std::string& out) {
  // resize keeps the capacity of earlier labels: no allocation once warm.
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out[i] = static_cast<char>(translate_char(&table, static_cast<unsigned char>(text[i])));
  }
}

}  // namespace keyswap
