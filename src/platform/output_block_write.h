// The write that copies a finished translation over an output that keeps
// its own file.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace keyswap {

// pwrite: writes up to `size` bytes at `offset`; how many, or -1 with errno
// set. It lives in a file of its own so that a test build of the command
// can replace it at link time, to fail the copy once it has begun.
ssize_t write_output_block(int fd, const char* bytes, std::size_t size, off_t offset);

}  // namespace keyswap
