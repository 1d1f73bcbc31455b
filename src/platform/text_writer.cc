/*
 * Writes the text in pieces cut at each LF, putting out the CR LF pair itself in place of that
 * byte.
 */
#include "platform/text_writer.h"

namespace keyswap {

bool write_text(std::FILE* file, std::string_view text) {
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    // With no LF left, `lf` is npos and the piece is the whole rest.
    std::string_view piece = text.substr(0, lf);
    if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) return false;
    if (lf == std::string_view::npos) break;
    if (std::fwrite("\r\n", 1, 2, file) != 2) return false;
    text.remove_prefix(lf + 1);
  }
  return true;
}

}  // namespace keyswap
