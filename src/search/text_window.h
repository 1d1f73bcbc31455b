// A text file read in large blocks for translation, with bounded memory
// however long the file or its lines: the window holds the bytes not yet
// translated, behind the one byte of context the next word boundary needs,
// and each block read lands behind them on a page boundary. keyswap's text
// mode and keyswap-dict's walk over a text file both read through it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace keyswap {

// The bytes one read asks for.
inline constexpr std::size_t TEXT_BLOCK_SIZE = std::size_t{1} << 20;

// Output beyond this is handed on before the translation goes on, so the
// memory a walk holds does not depend on how much the replacements expand:
// twice a block, so that ordinary expansion never reaches it.
inline constexpr std::size_t TEXT_OUTPUT_LIMIT = 2 * TEXT_BLOCK_SIZE;

struct TextWindow {
  std::FILE* in = nullptr;
  std::string bytes;      // grows only when the bytes held leave no room for a block
  std::size_t kept = 0;   // where the held bytes begin in `bytes`
  std::size_t held = 0;   // bytes held: the context byte, if any, and those not translated
  std::size_t begin = 0;  // where in held_text the bytes not translated begin (0 or 1)
  bool at_end = false;    // the file has been read to its end
};

// The bytes the window holds, from the context byte on; translation goes
// on from window.begin.
inline std::string_view held_text(const TextWindow& window) {
  return std::string_view(window.bytes.data() + window.kept, window.held);
}

// Reads the next block behind the bytes held. Returns false, with errno
// set, when the read fails; a short read marks the end of the file.
bool read_text_block(TextWindow& window);

// Drops the bytes of held_text before `stop`, where translation stopped,
// but the one just before it, which stays as context. Returns how many
// were dropped: the offsets into held_text move down by that much.
std::size_t advance_text_window(TextWindow& window, std::size_t stop);

}  // namespace keyswap
