// Copying a finished temporary file over an output that must keep its own
// file (another hard link, another owner, a folder that takes no new file).
// Room for the whole result is reserved before the first byte of the output
// is overwritten, so that a disk without room leaves the output as it was
// instead of holding the first part of the new result.
#pragma once

#include <cstdint>

namespace keyswap {

enum class CopyOutcome {
  copied,          // the output holds the new bytes, and only those
  left_as_it_was,  // nothing of the output changed: no room, or the copy failed at once
  damaged,         // the copy failed after it had overwritten part of the output
};

// Copies the first `size` bytes of the file `from` over the file `to` from
// its start and cuts `to` to that length. Unless copied, errno says why.
CopyOutcome copy_over(int from, std::uint64_t size, int to);

}  // namespace keyswap
