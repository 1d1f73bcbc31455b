#include "platform/executable_path.h"

#include <filesystem>
#include <system_error>

namespace keyswap {

std::string executable_path() {
  // The kernel's link names the file that was executed, not the link or the
  // PATH entry that led to it; canonical() resolves it like realpath().
  std::error_code error;
  std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return {};
  return path.string();
}

}  // namespace keyswap
