// A directory of its own for each test, removed with everything in it.
#pragma once

#include <string>

namespace keyswap::testing {

struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Full path of `name` inside the directory.
  std::string path(const std::string& name) const;

  std::string root;
};

}  // namespace keyswap::testing
