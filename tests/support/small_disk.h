// A small file system of its own for a test that must fill a disk: a tmpfs
// of a chosen size, mounted on a fresh folder. Only the superuser (with the
// right to mount, which some containers withhold) can make one; the test
// skips otherwise, saying why.
#pragma once

#include <cstddef>
#include <string>

#include "support/temp_dir.h"

namespace keyswap::testing {

struct SmallDisk {
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  std::string path(const std::string& name) const { return folder.path(name); }

  TempDir folder;  // where it is mounted
  bool mounted = false;
  std::string skip;  // why it could not be mounted, and what would let it
};

}  // namespace keyswap::testing
