// Preloaded into keyswap-batch, stands for a file system that takes no hard
// links: link() fails as it does on one.
#include <cerrno>

extern "C" int link(const char* /*from*/, const char* /*to*/) {
  errno = EPERM;
  return -1;
}
