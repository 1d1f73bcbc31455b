// An output file that is replaced only when the run writing it completes:
// the bytes go to a new temporary file beside it, which is renamed over the
// output once it is whole. An output that must keep its file (it has more
// than one hard link, belongs to another user, or its folder takes no new
// file) is written to a temporary file elsewhere and copied over the output
// once that is whole, into room reserved for all of it first. A run that
// ends any other way leaves the old output exactly as it was, and no output
// at all where there was none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "platform/file.h"
#include "platform/temp_elsewhere.h"

namespace keyswap {

struct ReplacedOutput {
  FilePtr file;                                   // where the run writes
  std::string name;                               // the output as named on the command line
  std::string_view role = to_localize("output");  // what diagnostics call it: "output", "listing"
  std::string target;                             // the file replaced: `name`, or what a link names
  std::string temp_name;                          // the temporary file beside it; empty when none
  // The output itself, opened for writing but not truncated, when the
  // temporary file is copied over it at the commit rather than renamed,
  // and that temporary file.
  FilePtr destination;
  TempElsewhere elsewhere;
  std::string in_place_reason;  // why it is copied: "it has more than one hard link"
  // Once a commit has failed, its line on standard error: "cannot write
  // output 'x.wsf'" and the system's reason, or what the copy left.
  std::string failure_subject;
  std::string failure_reason;
  bool committed = false;  // put in place (or closed, in place) already
  // Whether putting this output in place completes the run, after which a
  // signal no longer ends it. A batch writes many outputs and stays
  // stoppable until the last.
  bool completes_run = true;
  int pending_slot = -1;  // the temporary file's slot for removal at an early end
  ReplacedOutput() = default;
  ReplacedOutput(const ReplacedOutput&) = delete;
  ReplacedOutput& operator=(const ReplacedOutput&) = delete;
  // A temporary file never committed is removed.
  ~ReplacedOutput();
};

// Reads the process's file-mode mask once, for every output opened after.
// The mask can only be read by setting it, for a moment, to something else:
// a program that opens outputs on several threads calls this before it
// starts them, so that no thread creates a file or folder in that moment.
void remember_file_mode_mask();

// Opens the output `name` for writing, as a temporary file beside it.
// Devices and FIFOs are written in place as the run goes. Files with more
// than one hard link, files of another owner (unless the run may give the
// replacement to that owner) and files whose folder takes no new file are
// opened for writing now, without being truncated, and the run writes to a
// temporary file in $TMPDIR (or /tmp) instead; only where no temporary file
// can be made anywhere are they written in place as the run goes, which
// standard error says at once. Returns false, with errno set, when the
// output cannot be opened; nothing is created or changed then.
bool open_replaced_output(const char* name, ReplacedOutput& output);

// Flushes and closes the output and puts a temporary file in place: renames
// it over the output, or copies it over the output and says so on standard
// error. Returns false, with errno set and failure_subject and
// failure_reason saying what failed, if a byte did not reach the file, the
// rename failed or the output had no room for the copy; the temporary file
// is removed then and the old output is untouched, unless the copy failed
// after it had begun: that output is damaged, and the temporary file is
// kept and named. Once it returns true the run has completed: a signal no
// longer ends it.
bool commit_output(ReplacedOutput& output);

// Commits the output and gives what a failure ends the run with: "File
// write Error" and the line commit_output gave; nothing once it is in place.
std::optional<RunFailure> commit_output_failure(ReplacedOutput& output);

}  // namespace keyswap
