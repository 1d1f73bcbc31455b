// A batch's input file opened for its translation: read whole in one read
// when it is small, so that its descriptor is let go at once and the
// translation, the unchanged-file check and the line counts all work on the
// bytes in memory; streamed from the file otherwise.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace keyswap {

// Files up to this size are read into memory whole.
inline constexpr std::size_t IN_MEMORY_LIMIT = std::size_t{1} << 20;

struct BatchInput {
  struct stat status {};   // the file as it was opened
  bool in_memory = false;  // `bytes` holds the whole file
  std::string_view bytes;  // in the caller's buffer
  FilePtr stream;          // what the translation reads: over `bytes`, or the file
};

// Opens `name`, reading it into `buffer` when it is a regular file of at
// most IN_MEMORY_LIMIT bytes. Empty when it opened, or the reason it did
// not ("is a directory", the system's text).
std::string open_batch_input(const std::string& name, std::vector<char>& buffer, BatchInput& input);

// Whether the file `name` names now is still the one `opened` describes:
// the same device and inode, size, modification and change time.
bool still_the_file_read(const std::string& name, const struct stat& opened);

}  // namespace keyswap
