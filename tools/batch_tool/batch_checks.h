// What must hold before a batch writes anything: no input, and not the
// report, is a dictionary or the message catalogue, no input is an output,
// no two inputs go to one output, and the output folder lies inside no
// input folder.
#pragma once

#include <string>
#include <vector>

#include "batch_tool/batch_files.h"

namespace keyswap {

// A file the batch reads besides its inputs, by name and role ("the from
// dictionary").
struct ReadFile {
  std::string name;
  std::string role;
};

// The role of the report among the files read: no input or output may be
// it, and it may be none of the others.
inline constexpr const char* REPORT_ROLE = "the report";

// The first conflict found, as the line that reports it; empty when there
// is none. Files are compared by device and inode where they exist, and by
// name otherwise.
std::string batch_conflict(const BatchOptions& options, const BatchList& list,
                           const std::vector<ReadFile>& read_files);

}  // namespace keyswap
