#include "support/small_disk.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keyswap::testing {

namespace {

// Moves the test process into a mount namespace of its own, once, so that
// its mounts vanish with it even if it ends before it can unmount them, and
// no other process sees them. The commands it starts share the namespace.
bool own_mount_namespace() {
  static const bool done = ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return done;
}

}  // namespace

SmallDisk::SmallDisk(std::size_t bytes) {
  if (::geteuid() != 0) {
    skip = "mounting a small tmpfs needs the superuser: run the tests as root to fill a disk";
    return;
  }
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (!own_mount_namespace() || ::mount("keyswap-test", folder.root.c_str(), "tmpfs",
                                        MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    skip = std::string("cannot mount a small tmpfs (") + std::strerror(errno) +
           "): run the tests as root with the right to mount (outside a container that "
           "withholds CAP_SYS_ADMIN) to fill a disk";
    return;
  }
  mounted = true;
}

SmallDisk::~SmallDisk() {
  if (mounted) ::umount2(folder.root.c_str(), MNT_DETACH);
}

}  // namespace keyswap::testing
