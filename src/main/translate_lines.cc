#include <cstring>
#include <string>
#include <string_view>

#include "dictionary/substitute.h"
#include "fatal/fatal_error.h"
#include "main/text_mode.h"

namespace keyswap {

namespace {

constexpr std::size_t READ_BLOCK_SIZE = 1 << 20;
// Blocks shorter than two of these are translated in one piece.
constexpr std::size_t PAIRED_HALF_MIN = 1 << 16;

// Output beyond this is written out before the translation goes on, so the
// memory a run holds does not depend on how much the replacements expand.
// Twice a block, so that ordinary expansion never reaches it.
constexpr std::size_t OUTPUT_LIMIT = 2 * READ_BLOCK_SIZE;

// The translation of one block, in up to two parts written in order.
struct TranslatedBlock {
  std::string first;
  std::string second;
  std::size_t stop = 0;  // where translation stopped, as substitute_span says
  bool full = false;     // stopped because the output reached its limit
};

SubstitutionText plain_text(std::string_view text) {
  SubstitutionText plain{text, text, nullptr};
  plain.output_limit = OUTPUT_LIMIT;
  return plain;
}

// Translates one block of the input. A large block is cut after a line end
// near its middle and the two halves are translated together: no keyword
// holds a line end, and the byte after one is the start of a word, so the
// halves are independent texts.
void translate_block(Dictionary& dictionary, std::string_view text, std::size_t begin,
                     bool more_follows, TranslatedBlock& translated) {
  translated.first.clear();
  translated.second.clear();
  std::size_t cut = text.size() >= 2 * PAIRED_HALF_MIN ? text.find('\n', text.size() / 2)
                                                       : std::string_view::npos;
  if (cut == std::string_view::npos || cut + 1 >= text.size()) {
    translated.stop =
        substitute_span(dictionary, plain_text(text), begin, more_follows, translated.first);
    translated.full = translated.first.size() > OUTPUT_LIMIT;
    return;
  }
  std::string_view first = text.substr(0, cut + 1);
  std::string_view second = text.substr(cut + 1);
  SubstitutionText first_text = plain_text(first);
  SubstitutionText second_text = plain_text(second);
  auto stops =
      substitute_pair(dictionary, SubstitutionJob{first_text, begin, false, translated.first},
                      SubstitutionJob{second_text, 0, more_follows, translated.second});
  if (translated.first.size() > OUTPUT_LIMIT) {
    // The second half is translated again once the first is done.
    translated.second.clear();
    translated.stop = stops.first;
    translated.full = true;
    return;
  }
  translated.stop = first.size() + stops.second;
  translated.full = translated.second.size() > OUTPUT_LIMIT;
}

void write_or_fail(std::FILE* out, const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    fatal_error(FILE_WRITE_ERROR);
  }
}

}  // namespace

void translate_lines(std::FILE* in, std::FILE* out, Dictionary& dictionary) {
  // `window` holds the bytes not yet translated, behind the one byte of
  // context the next word boundary needs; each block read goes after them.
  // It only grows when the bytes kept back (at most one keyword's length)
  // do not leave room for a whole block. After a translation that stopped
  // at the output limit, the rest of the window is translated before any
  // more is read.
  std::string window;
  std::size_t filled = 0;
  TranslatedBlock translated;
  std::size_t begin = 0;
  bool at_end = false;
  for (;;) {
    if (!at_end && !translated.full) {
      if (window.size() < filled + READ_BLOCK_SIZE) window.resize(filled + READ_BLOCK_SIZE);
      std::size_t got = std::fread(window.data() + filled, 1, READ_BLOCK_SIZE, in);
      if (got < READ_BLOCK_SIZE) {
        if (std::ferror(in) != 0) fatal_error(FILE_READ_ERROR);
        at_end = true;
      }
      filled += got;
    }
    std::string_view text(window.data(), filled);
    translate_block(dictionary, text, begin, !at_end, translated);
    write_or_fail(out, translated.first);
    write_or_fail(out, translated.second);
    if (at_end && !translated.full) return;
    std::size_t context = translated.stop > 0 ? translated.stop - 1 : 0;
    filled -= context;
    std::memmove(window.data(), window.data() + context, filled);
    begin = translated.stop - context;
  }
}

}  // namespace keyswap
