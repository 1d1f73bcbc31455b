#include "platform/block_reservation.h"

#include <fcntl.h>

#include <cerrno>

namespace keyswap {

int reserve_blocks(int fd, std::uint64_t size) {
#ifdef __linux__
  // Linux's own call, as posix_fallocate would fall back to writing a byte
  // into every block where the file system cannot reserve.
  return ::fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0 ? 0 : errno;
#else
  return ::posix_fallocate(fd, 0, static_cast<off_t>(size));
#endif
}

}  // namespace keyswap
