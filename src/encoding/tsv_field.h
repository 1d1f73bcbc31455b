// A field of a tab-separated table as keyswap's tables write one: the
// batch's report and keyswap-dict's roundtrip rows.
#pragma once

#include <string>
#include <string_view>

#include "encoding/utf8.h"

namespace keyswap {

// `text` with a tab, line end and backslash as \t, \n and \\, and every
// other control character (C0, DEL, C1) and byte that is not UTF-8 as \xHH,
// so that a row stays one line of the table, a reader can take each escape
// back one way, and nothing of a name acts on a terminal the table is shown
// on.
inline std::string tsv_field(std::string_view text) {
  constexpr std::string_view HEX = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t character = byte >= 0x80 ? printable_utf8_length(text, at) : 0;
    if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else if (character > 0) {
      out += text.substr(at, character);
      at += character;
      continue;
    } else {
      out += "\\x";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    }
    ++at;
  }
  return out;
}

}  // namespace keyswap
