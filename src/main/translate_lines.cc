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

// The translation of one block, in up to two parts written in order.
struct TranslatedBlock {
  std::string first;
  std::string second;
};

// Translates one block of the input and returns where translation stopped,
// as substitute_span does. A large block is cut after a line end near its
// middle and the two halves are translated together: no keyword holds a
// line end, and the byte after one is the start of a word, so the halves
// are independent texts.
std::size_t translate_block(Dictionary& dictionary, std::string_view text, std::size_t begin,
                            bool more_follows, TranslatedBlock& translated) {
  translated.first.clear();
  translated.second.clear();
  std::size_t cut = text.size() >= 2 * PAIRED_HALF_MIN ? text.find('\n', text.size() / 2)
                                                       : std::string_view::npos;
  if (cut == std::string_view::npos || cut + 1 >= text.size()) {
    return substitute_span(dictionary, SubstitutionText{text, text, nullptr}, begin, more_follows,
                           translated.first);
  }
  std::string_view first = text.substr(0, cut + 1);
  std::string_view second = text.substr(cut + 1);
  SubstitutionText first_text{first, first, nullptr};
  SubstitutionText second_text{second, second, nullptr};
  auto stops =
      substitute_pair(dictionary, SubstitutionJob{first_text, begin, false, translated.first},
                      SubstitutionJob{second_text, 0, more_follows, translated.second});
  return first.size() + stops.second;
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
  // do not leave room for a whole block.
  std::string window;
  std::size_t kept = 0;
  TranslatedBlock translated;
  std::size_t begin = 0;
  bool at_end = false;
  while (!at_end) {
    if (window.size() < kept + READ_BLOCK_SIZE) window.resize(kept + READ_BLOCK_SIZE);
    std::size_t got = std::fread(window.data() + kept, 1, READ_BLOCK_SIZE, in);
    if (got < READ_BLOCK_SIZE) {
      if (std::ferror(in) != 0) fatal_error(FILE_READ_ERROR);
      at_end = true;
    }
    std::string_view text(window.data(), kept + got);
    std::size_t stop = translate_block(dictionary, text, begin, !at_end, translated);
    write_or_fail(out, translated.first);
    write_or_fail(out, translated.second);
    std::size_t context = stop > 0 ? stop - 1 : 0;
    kept = text.size() - context;
    std::memmove(window.data(), window.data() + context, kept);
    begin = stop - context;
  }
}

}  // namespace keyswap
