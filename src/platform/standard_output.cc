#include "platform/standard_output.h"

#include <cerrno>
#include <cstdio>

namespace keyswap {

bool close_standard_output() {
  errno = 0;
  // A write that failed before the flush leaves only the error flag behind.
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  int error = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (error == 0) error = errno;
  errno = error != 0 ? error : EIO;
  return flushed && closed;
}

}  // namespace keyswap
