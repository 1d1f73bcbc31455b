// The temporary file of an output that must keep its own file, made away
// from it: in $TMPDIR, or /tmp. Such a folder may have room for the new
// file but not for all of it. When a write finds the folder full, what the
// file holds so far moves on to the next folder and the run goes on; when
// no folder can take it, the rest of the bytes are dropped and the failure
// kept for the commit to report, so that a fault of the input found later
// (a worksheet cut short) is still the one the run reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace keyswap {

struct TempElsewhere {
  std::vector<std::string> folders;  // tried in order, as named: "/var/tmp"
  std::size_t folder = 0;            // the one that holds the file
  std::size_t tried = 0;             // how many of them were tried
  int fd = -1;                       // the file; -1 when there is none
  std::string name;
  int pending_slot = -1;       // its slot for removal at an early end
  std::uint64_t size = 0;      // bytes the file holds
  std::uint64_t accepted = 0;  // bytes the stream took, dropped ones included
  int error = 0;               // why the last folder took no more; 0 while none failed
};

// Makes the file in the first of $TMPDIR and /tmp that takes one and
// returns a stream writing to it; null, with errno set, where none does.
FilePtr open_temp_elsewhere(TempElsewhere& temp);

// The folders the file was tried in, for a line about it: "'/var/tmp' or
// '/tmp'".
std::string tried_folders(const TempElsewhere& temp);

// Removes the file, if there is one.
void remove_temp_elsewhere(TempElsewhere& temp);

}  // namespace keyswap
