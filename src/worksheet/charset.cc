#include "worksheet/charset.h"

namespace keyswap {

void translate_text(const ByteMap& table, std::string_view text, std::string& out) {
  // resize keeps the capacity of earlier labels: no allocation once warm.
  out.resize(text.size());
  // Both tables keep 0 as 0, so a plain lookup per byte is translate_char.
  const auto* from = reinterpret_cast<const unsigned char*>(text.data());
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  for (std::size_t i = 0; i < text.size(); ++i) to[i] = table[from[i]];
}

}  // namespace keyswap
