// The temporary files a run may leave behind if it ends before they are put
// in place: removed on every early end, by a normal exit (fatal_error ends
// through std::exit) or by a signal that ends the process. A run writes one
// output; a batch writes one per job at a time, each in a slot of its own.
// Once a run's output is in place the run has completed, and a signal no
// longer ends it.
#pragma once

#include <csignal>
#include <string>

namespace keyswap {

// Has every signal whose default action ends the process remove the
// pending file first, except those ignored when the process started, which
// stay ignored, and those the process has a handler for already.
// Idempotent.
void install_end_cleanup();

// How many temporary files may be pending at once.
inline constexpr int PENDING_SLOTS = 1024;

// From now until forget_pending_file, `path` is removed if the process
// exits or is ended by a signal. Returns the slot that holds it, or -1 when
// every slot is taken (the file is then not removed at an early end).
// Installs the cleanup if it is not yet. Safe to call from several threads.
int remove_if_run_ends(const std::string& path);

// The file of `slot` is no longer removed at an early end (it was put in
// place, or removed by its owner), and the slot is free again. A slot of -1
// is no slot.
void forget_pending_file(int slot);

// Removes the pending file of `slot` now, if there is one, and forgets it.
void remove_pending_file(int slot);

// The run's output is in place: the run has completed, and a signal that
// arrives from now on is ignored, so the process ends with the status the
// run ends with. A broken pipe still ends it as it always did: that is not
// a request to stop but a reader gone.
void mark_output_committed();

// Every signal the cleanup handles: those whose default action ends the
// process, but for the faults of the program itself.
sigset_t end_signal_set();

// Holds back every signal the cleanup handles while it lives, so that
// creating or putting in place the temporary file and recording that happen
// as one step: a signal arrives before or after, never in between.
struct EndSignalsHeld {
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;
  sigset_t previous{};
};

}  // namespace keyswap
