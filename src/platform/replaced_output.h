// An output file that is replaced only when the run writing it completes:
// the bytes go to a new temporary file beside it, which is renamed over the
// output once it is whole. A run that ends any other way leaves the old
// output exactly as it was, and no output at all where there was none.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace keyswap {

struct ReplacedOutput {
  FilePtr file;                      // where the run writes
  std::string name;                  // the output as named on the command line
  std::string_view role = "output";  // what diagnostics call it: "output", "listing"
  std::string target;                // the file replaced: `name`, or what a link names
  std::string temp_name;             // the temporary file; empty when written in place
  bool committed = false;            // put in place (or closed, in place) already
  ReplacedOutput() = default;
  ReplacedOutput(const ReplacedOutput&) = delete;
  ReplacedOutput& operator=(const ReplacedOutput&) = delete;
  // A temporary file never committed is removed.
  ~ReplacedOutput();
};

// Opens the output `name` for writing, as a temporary file beside it.
// Devices, FIFOs, files with more than one hard link, files of another
// owner (unless the run may give the replacement to that owner) and outputs
// whose folder takes no new file are written in place, as opening them for
// writing always did. Returns false, with errno set, when
// neither can be opened; nothing is created then.
bool open_replaced_output(const char* name, ReplacedOutput& output);

// Flushes and closes the output and, for a temporary file, renames it over
// the output. Returns false, with errno set, if a byte did not reach the
// file or the rename failed; the temporary file is removed then and the
// old output is untouched.
bool commit_output(ReplacedOutput& output);

// Commits the output; a failure ends the run with "File write Error" and a
// line naming the output.
void commit_output_or_fail(ReplacedOutput& output);

}  // namespace keyswap
