// The one temporary file a run may leave behind if it ends before the file
// is put in place: removed on every early end, by a normal exit (fatal_error
// ends through std::exit) or by a signal that ends the process.
#pragma once

#include <csignal>
#include <string>

namespace keyswap {

// From now until forget_pending_file, `path` is removed if the process
// exits or is ended by SIGINT, SIGTERM or SIGHUP. One file at a time: a run
// writes one output. The first call installs the exit and signal cleanup.
void remove_if_run_ends(const std::string& path);

// The file is no longer removed at an early end (it was put in place, or
// removed by its owner).
void forget_pending_file();

// Removes the pending file now, if there is one, and forgets it.
void remove_pending_file();

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that creating or
// renaming the temporary file and recording that happen as one step: a
// signal arrives before or after, never in between.
struct EndSignalsHeld {
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;
  sigset_t previous{};
};

}  // namespace keyswap
