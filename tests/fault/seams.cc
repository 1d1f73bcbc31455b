// Replacements for the command's link-time seams, for a test-only build of
// the command; without the variables below it runs as the command does.
//   KEYSWAP_TEST_SIGNAL_AT_COMMIT=N   sends signal N to the process while the
//       completed output is put in place, where it is held back until the
//       output is in place.
//   KEYSWAP_TEST_FULL_FOLDERS=DIR:DIR  a temporary file cannot be made in
//       these folders (ENOSPC), as in a file system with no inode left.
//   KEYSWAP_TEST_COPY_FAILS_AFTER=N    the copy of a finished output over
//       one that keeps its file writes N bytes, then fails (EIO).
//   KEYSWAP_TEST_CANNOT_RESERVE=1      blocks cannot be reserved (EOPNOTSUPP),
//       as on a file system without fallocate.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/block_reservation.h"
#include "platform/commit_hook.h"
#include "platform/output_block_write.h"
#include "platform/temp_file.h"

namespace keyswap {

namespace {

std::string real_folder(const std::string& folder) {
  char resolved[PATH_MAX];
  return ::realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved) : folder;
}

bool in_full_folder(const std::string& pattern) {
  const char* full = std::getenv("KEYSWAP_TEST_FULL_FOLDERS");
  if (full == nullptr) return false;
  const std::size_t slash = pattern.rfind('/');
  const std::string folder =
      real_folder(slash == std::string::npos ? "." : pattern.substr(0, slash + 1));
  std::string_view list = full;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    if (real_folder(std::string(list.substr(0, colon))) == folder) return true;
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return false;
}

// Bytes the copy over an output has written so far.
long long bytes_copied = 0;

}  // namespace

void while_putting_output_in_place() {
  const char* signal_number = std::getenv("KEYSWAP_TEST_SIGNAL_AT_COMMIT");
  if (signal_number != nullptr) ::kill(::getpid(), std::atoi(signal_number));
}

int make_temp_file(std::string& pattern) {
  if (in_full_folder(pattern)) {
    errno = ENOSPC;
    return -1;
  }
  return ::mkstemp(pattern.data());
}

ssize_t write_output_block(int fd, const char* bytes, std::size_t size, off_t offset) {
  const char* fails_after = std::getenv("KEYSWAP_TEST_COPY_FAILS_AFTER");
  if (fails_after != nullptr) {
    const long long room = std::atoll(fails_after) - bytes_copied;
    if (room <= 0) {
      errno = EIO;
      return -1;
    }
    if (static_cast<long long>(size) > room) size = static_cast<std::size_t>(room);
  }
  const ssize_t put = ::pwrite(fd, bytes, size, offset);
  if (put > 0) bytes_copied += put;
  return put;
}

int reserve_blocks(int fd, std::uint64_t size) {
  if (std::getenv("KEYSWAP_TEST_CANNOT_RESERVE") != nullptr) return EOPNOTSUPP;
  return ::fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

}  // namespace keyswap
