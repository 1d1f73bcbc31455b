#include "platform/in_place_copy.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/block_reservation.h"
#include "platform/output_block_write.h"

namespace keyswap {

namespace {

constexpr std::size_t COPY_BLOCK_SIZE = 1 << 20;
constexpr std::uint64_t BLOCK_UNIT = 512;  // what st_blocks counts in
// A file system that cannot reserve is asked for more than the bytes the
// output grows by: its blocks hold metadata too, and others write meanwhile.
constexpr std::uint64_t LEAST_MARGIN = std::uint64_t{1} << 20;
constexpr std::uint64_t MARGIN_FRACTION = 64;

// Where blocks cannot be reserved: whether the file system has the room the
// output grows into, with a margin; unknown room counts as room.
bool has_room_for(int to, const struct stat& before, std::uint64_t size) {
  const std::uint64_t held = static_cast<std::uint64_t>(before.st_blocks) * BLOCK_UNIT;
  if (size <= held) return true;
  struct statvfs file_system {};
  if (::fstatvfs(to, &file_system) != 0) return true;
  const std::uint64_t growth = size - held;
  const std::uint64_t margin = std::max(LEAST_MARGIN, growth / MARGIN_FRACTION);
  const std::uint64_t free_bytes =
      static_cast<std::uint64_t>(file_system.f_bavail) * file_system.f_frsize;
  return free_bytes >= growth + margin;
}

// Gives the length back that a failed reservation or copy may have grown
// the output to, so that it holds what it held.
void restore_length(int to, const struct stat& before) {
  struct stat now {};
  if (::fstat(to, &now) != 0 || now.st_size == before.st_size) return;
  // Nothing more can be done where even this fails.
  if (::ftruncate(to, before.st_size) != 0) return;
}

// Room for `size` bytes in `to`; false, with errno set and the output as it
// was, where there is none.
bool reserve(int to, const struct stat& before, std::uint64_t size) {
  if (size == 0) return true;
  const int error = reserve_blocks(to, size);
  if (error == 0) return true;
  restore_length(to, before);
  const bool cannot_reserve = error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
  if (cannot_reserve && has_room_for(to, before, size)) return true;
  errno = cannot_reserve ? ENOSPC : error;
  return false;
}

}  // namespace

CopyOutcome copy_over(int from, std::uint64_t size, int to) {
  struct stat before {};
  if (::fstat(to, &before) != 0) return CopyOutcome::left_as_it_was;
  if (!reserve(to, before, size)) return CopyOutcome::left_as_it_was;
  std::string block(COPY_BLOCK_SIZE, '\0');
  bool overwritten = false;  // whether a byte of the output has changed
  // Fails the copy: the output keeps its length where nothing changed.
  const auto failed = [&] {
    const int error = errno;
    if (!overwritten) restore_length(to, before);
    errno = error;
    return overwritten ? CopyOutcome::damaged : CopyOutcome::left_as_it_was;
  };
  for (std::uint64_t at = 0; at < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - at));
    const ssize_t got = ::pread(from, block.data(), want, static_cast<off_t>(at));
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return failed();
    }
    for (std::size_t put = 0; put < static_cast<std::size_t>(got);) {
      const ssize_t wrote =
          write_output_block(to, block.data() + put, static_cast<std::size_t>(got) - put,
                             static_cast<off_t>(at + put));
      if (wrote <= 0) {
        if (wrote == 0) errno = ENOSPC;
        return failed();
      }
      overwritten = true;
      put += static_cast<std::size_t>(wrote);
    }
    at += static_cast<std::uint64_t>(got);
  }
  if (::ftruncate(to, static_cast<off_t>(size)) != 0) return failed();
  return CopyOutcome::copied;
}

}  // namespace keyswap
