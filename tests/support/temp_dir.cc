/*
 * Creates a uniquely named directory under the system's temporary path and deletes it with the
 * object.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace keyswap::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "keyswap-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so `pattern` then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::string TempDir::path(const std::string& name) const { return root + "/" + name; }

}  // namespace keyswap::testing
