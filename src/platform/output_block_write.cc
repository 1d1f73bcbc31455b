/*
 * Passes one write to pwrite, which leaves the descriptor's own offset unmoved.
 */
#include "platform/output_block_write.h"

#include <unistd.h>

namespace keyswap {

ssize_t write_output_block(int fd, const char* bytes, std::size_t size, off_t offset) {
  return ::pwrite(fd, bytes, size, offset);
}

}  // namespace keyswap
