// Reserving the blocks of a file before it is overwritten.
#pragma once

#include <cstdint>

namespace keyswap {

// Reserves the blocks of the first `size` bytes of the file `fd`, growing it
// to that length where it is shorter. Zero, or the errno of the failure:
// EOPNOTSUPP (or EINVAL, ENOSYS) where the file system cannot reserve. It
// lives in a file of its own so that a test build of the command can
// replace it at link time, to stand for such a file system.
int reserve_blocks(int fd, std::uint64_t size);

}  // namespace keyswap
