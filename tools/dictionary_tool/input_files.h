// What keyswap-dict finds out about a file before it hands it to the
// libraries, whose read failures end the process: a file the tool cannot
// use is reported by name and skipped, and the other files are still read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "worksheet/record_scan.h"

namespace keyswap {

// A read-only stream over `bytes`, which must outlive it; null when none
// can be made.
FilePtr memory_stream(std::string& bytes);

// Why `name` cannot be opened as a worksheet to walk (it does not exist, is
// a directory, or is not a regular file: a worksheet is read to its end
// record before it is walked, which a pipe or device does not allow), or
// empty when it can.
std::string worksheet_file_fault(const char* name);

// Why the worksheet open in `in` (at byte 0) could not be walked to its end
// record: a record cut short, no end record, a read failure. Empty when the
// walk would reach the end record. Only lengths are read, so this costs a
// pass over the file's headers. Leaves `in` at an unspecified position.
std::string worksheet_structure_fault(std::FILE* in);

}  // namespace keyswap
