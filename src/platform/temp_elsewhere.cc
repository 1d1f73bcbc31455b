#include "platform/temp_elsewhere.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "fatal/shown_name.h"
#include "platform/pending_removal.h"
#include "platform/temp_file.h"

namespace keyswap {

namespace {

constexpr const char* TEMP_PATTERN = "/.keyswap-XXXXXX";
constexpr std::size_t MOVE_BLOCK_SIZE = 1 << 20;

std::vector<std::string> temp_folders() {
  std::vector<std::string> folders;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') {
    std::string folder = tmpdir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/tmp") folders.push_back(std::move(folder));
  }
  folders.emplace_back("/tmp");
  return folders;
}

// Makes a new file in `folder`, to be removed if the run ends early: its
// descriptor, or -1 with errno set.
int make_in(const std::string& folder, std::string& name, int& pending_slot) {
  name = (folder == "/" ? std::string() : folder) + TEMP_PATTERN;
  const EndSignalsHeld held;
  const int fd = make_temp_file(name);
  if (fd >= 0) pending_slot = remove_if_run_ends(name);
  return fd;
}

void remove_file(int& fd, int& pending_slot) {
  if (fd >= 0) ::close(fd);
  fd = -1;
  remove_pending_file(pending_slot);
  pending_slot = -1;
}

bool write_all_at(int fd, const char* bytes, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t put = ::pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
  return true;
}

// Copies the first `size` bytes of `from` into `to`; false, with errno set,
// when a read or a write fails.
bool copy_bytes(int from, int to, std::uint64_t size) {
  std::string block(MOVE_BLOCK_SIZE, '\0');
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - at));
    const ssize_t got = ::pread(from, block.data(), want, static_cast<off_t>(at));
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    if (!write_all_at(to, block.data(), static_cast<std::size_t>(got), at)) return false;
    at += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Moves what the file holds to the next folder that takes all of it; false,
// with errno set, where none does (the file then stays where it was).
bool move_on(TempElsewhere& temp) {
  while (temp.tried < temp.folders.size()) {
    const std::size_t next = temp.tried++;
    std::string name;
    int slot = -1;
    int fd = make_in(temp.folders[next], name, slot);
    if (fd < 0) continue;
    if (!copy_bytes(temp.fd, fd, temp.size)) {
      const int error = errno;
      remove_file(fd, slot);
      errno = error;
      continue;
    }
    remove_file(temp.fd, temp.pending_slot);
    temp.folder = next;
    temp.fd = fd;
    temp.name = std::move(name);
    temp.pending_slot = slot;
    return true;
  }
  return false;
}

// move_on, where memory for the move may run out: nothing may be thrown
// through the C library's stream that calls the writes.
bool move_on_without_throwing(TempElsewhere& temp) noexcept {
  try {
    return move_on(temp);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return false;
  }
}

// The stream's writes. Every byte is taken: one that no folder has room
// for is dropped, and the failure is kept for the commit.
ssize_t write_elsewhere(void* cookie, const char* bytes, std::size_t size) noexcept {
  auto& temp = *static_cast<TempElsewhere*>(cookie);
  temp.accepted += size;
  if (temp.error != 0) return static_cast<ssize_t>(size);
  while (!write_all_at(temp.fd, bytes, size, temp.size)) {
    const int error = errno;
    if (!move_on_without_throwing(temp)) {
      temp.error = error;
      return static_cast<ssize_t>(size);
    }
  }
  temp.size += size;
  return static_cast<ssize_t>(size);
}

// Only the position can be asked for (ftell), as the stream writes on and
// never seeks.
int tell_elsewhere(void* cookie, off64_t* position, int whence) noexcept {
  if (whence != SEEK_CUR || *position != 0) {
    errno = EINVAL;
    return -1;
  }
  *position = static_cast<off64_t>(static_cast<TempElsewhere*>(cookie)->accepted);
  return 0;
}

}  // namespace

FilePtr open_temp_elsewhere(TempElsewhere& temp) {
  temp.folders = temp_folders();
  int error = 0;
  for (temp.tried = 0; temp.tried < temp.folders.size() && temp.fd < 0;) {
    temp.folder = temp.tried++;
    temp.fd = make_in(temp.folders[temp.folder], temp.name, temp.pending_slot);
    if (temp.fd < 0) error = errno;
  }
  if (temp.fd < 0) {
    errno = error;
    return nullptr;
  }
  const cookie_io_functions_t functions{
      .read = nullptr, .write = write_elsewhere, .seek = tell_elsewhere, .close = nullptr};
  FilePtr stream(::fopencookie(&temp, "w", functions));
  if (!stream) {
    error = errno;
    remove_temp_elsewhere(temp);
    errno = error;
  }
  return stream;
}

std::string tried_folders(const TempElsewhere& temp) {
  std::string tried;
  for (std::size_t i = 0; i < temp.tried; ++i) {
    if (i > 0) tried += " or ";
    tried += quoted_name(temp.folders[i]);
  }
  return tried;
}

void remove_temp_elsewhere(TempElsewhere& temp) { remove_file(temp.fd, temp.pending_slot); }

}  // namespace keyswap
