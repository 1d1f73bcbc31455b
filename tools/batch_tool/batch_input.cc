/*
 * Opens a file by name, asks the open descriptor what it is, and then either loads the bytes or
 * wraps the descriptor in a stream. The status taken then is what still_the_file_read can later
 * hold against the name. For a loaded file the caller's buffer backs both `bytes` and `stream`, so
 * it must not be resized or reused while either is in use.
 */
#include "batch_tool/batch_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "batch_tool/batch_descriptors.h"
#include "fatal/diagnostic.h"

namespace keyswap {

namespace {

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads the rest of `fd` into `buffer` from `filled` on; false, with errno
// set, when a read fails. A regular file's read that returns less than was
// asked for has reached its end, so a file that kept its size takes one read.
bool read_whole(int fd, std::vector<char>& buffer, std::size_t& filled) {
  for (;;) {
    // A full buffer does not show whether the file has ended, so it grows; the + 1 lets an empty
    // one grow too.
    if (buffer.size() == filled) buffer.resize(filled * 2 + 1);
    const std::size_t room = buffer.size() - filled;
    const ssize_t got = ::read(fd, buffer.data() + filled, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) < room) return true;
  }
}

// Takes over `fd` and closes it whether or not the read succeeds.
std::string read_into_memory(int fd, std::vector<char>& buffer, BatchInput& input) {
  const auto size = static_cast<std::size_t>(input.status.st_size);
  // The spare byte makes the first read come back short: a 10-byte file read with room for 11
  // returns 10, which ends the loop.
  if (buffer.size() < size + 1) buffer.resize(size + 1);
  std::size_t filled = 0;
  const bool read = read_whole(fd, buffer, filled);
  // Saved first, since close may change errno.
  const int error = errno;
  ::close(fd);
  if (!read) return system_reason(error);
  input.in_memory = true;
  input.bytes = std::string_view(buffer.data(), filled);
  input.stream = FilePtr(::fmemopen(buffer.data(), filled, "rb"));
  if (!input.stream) return system_reason(errno);
  return "";
}

}  // namespace

std::string open_batch_input(const std::string& name, std::vector<char>& buffer,
                             BatchInput& input) {
  const int fd =
      retrying_open([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return system_reason(errno);
  if (::fstat(fd, &input.status) != 0) {
    const int error = errno;
    ::close(fd);
    return system_reason(error);
  }
  if (S_ISDIR(input.status.st_mode)) {
    ::close(fd);
    return "is a directory";
  }
  if (S_ISREG(input.status.st_mode) &&
      static_cast<std::uint64_t>(input.status.st_size) <= IN_MEMORY_LIMIT) {
    return read_into_memory(fd, buffer, input);
  }
  // On success the stream owns the descriptor; only a failed fdopen leaves it to be closed here.
  input.stream = FilePtr(::fdopen(fd, "rb"));
  if (!input.stream) {
    const int error = errno;
    ::close(fd);
    return system_reason(error);
  }
  return "";
}

bool still_the_file_read(const std::string& name, const struct stat& opened) {
  struct stat now {};
  if (::stat(name.c_str(), &now) != 0) return false;
  // The change time also shows a rewrite of the same size whose modification time was set back.
  return now.st_dev == opened.st_dev && now.st_ino == opened.st_ino &&
         now.st_size == opened.st_size && same_time(now.st_mtim, opened.st_mtim) &&
         same_time(now.st_ctim, opened.st_ctim);
}

}  // namespace keyswap
