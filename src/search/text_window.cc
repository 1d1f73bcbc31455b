/*
 * Refilling appends a block behind the held bytes; advancing copies nothing and only moves the
 * offsets the next refill starts from.
 */
#include "search/text_window.h"

#include <cerrno>

#include "platform/aligned_read.h"

namespace keyswap {

bool read_text_block(TextWindow& window) {
  window.kept = keep_before_page(window.bytes, window.kept, window.held, TEXT_BLOCK_SIZE);
  const std::size_t got =
      std::fread(window.bytes.data() + window.kept + window.held, 1, TEXT_BLOCK_SIZE, window.in);
  window.held += got;
  // A file ending exactly on a block boundary sets at_end only at the next read, which gets 0
  // bytes.
  if (got < TEXT_BLOCK_SIZE) {
    if (std::ferror(window.in) != 0) return false;
    window.at_end = true;
  }
  return true;
}

std::size_t advance_text_window(TextWindow& window, std::size_t stop) {
  // Stop 5 drops 4 bytes and gives begin 1; stop 0 drops none and gives begin 0.
  const std::size_t dropped = stop > 0 ? stop - 1 : 0;
  window.held -= dropped;
  window.kept += dropped;
  window.begin = stop - dropped;
  return dropped;
}

}  // namespace keyswap
