#include "platform/pending_removal.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace keyswap {

namespace {

// Every signal whose default action ends the process, other than those that
// report a fault of the program itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGSYS, SIGTRAP) and SIGXFSZ, which open_replaced_output ignores
// so that a write past the size limit fails like any other; the real-time
// signals are added at run time.
constexpr std::array END_SIGNALS = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1,
                                    SIGUSR2, SIGPIPE, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR};

// Process-wide because the two places that must remove the files cannot be
// handed anything: a signal handler and an atexit function. A slot is taken
// through `taken`; its owner builds the name into `storage` before `name`
// points at it, so the handler only ever reads a complete C string. The
// atomics are lock-free and therefore safe to read from a handler, which
// walks every slot.
struct PendingSlot {
  std::atomic<bool> taken{false};
  std::atomic<const char*> name{nullptr};
  std::string storage;
};
std::array<PendingSlot, PENDING_SLOTS> pending;
std::atomic<bool> output_committed{false};
std::atomic<bool> cleanup_installed{false};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe calls.
void remove_every_pending_file() {
  for (PendingSlot& slot : pending) {
    const char* name = slot.name.exchange(nullptr);
    if (name != nullptr) ::unlink(name);
  }
}

void remove_at_exit() { remove_every_pending_file(); }

// Only async-signal-safe calls: unlink, signal, raise. The default
// disposition restored, the re-raised signal ends the process with the
// signal's own status once this handler returns.
extern "C" void remove_and_reraise(int signal_number) {
  if (output_committed.load() && signal_number != SIGPIPE) return;
  remove_every_pending_file();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void install_handler(int signal_number, const sigset_t& all) {
  struct sigaction current {};
  // A signal the caller chose to ignore (nohup, a background job) stays
  // ignored, and one the process handles already (a program that embeds
  // the runs, such as a fuzzer) keeps its handler.
  if (::sigaction(signal_number, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction handler {};
  handler.sa_handler = remove_and_reraise;
  handler.sa_mask = all;
  // A signal ignored once the output is in place must not break off the
  // write or close it arrived in.
  handler.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &handler, nullptr);
}

}  // namespace

sigset_t end_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : END_SIGNALS) sigaddset(&set, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&set, signal_number);
  }
  return set;
}

void install_end_cleanup() {
  if (cleanup_installed.exchange(true)) return;
  std::atexit(remove_at_exit);
  const sigset_t all = end_signal_set();
  for (int signal_number : END_SIGNALS) install_handler(signal_number, all);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install_handler(signal_number, all);
  }
}

int remove_if_run_ends(const std::string& path) {
  install_end_cleanup();
  for (int index = 0; index < PENDING_SLOTS; ++index) {
    PendingSlot& slot = pending[static_cast<std::size_t>(index)];
    if (slot.taken.exchange(true)) continue;
    slot.storage = path;
    slot.name.store(slot.storage.c_str());
    return index;
  }
  return -1;
}

void forget_pending_file(int slot) {
  if (slot < 0) return;
  PendingSlot& held = pending[static_cast<std::size_t>(slot)];
  held.name.store(nullptr);
  held.taken.store(false);
}

void remove_pending_file(int slot) {
  if (slot < 0) return;
  PendingSlot& held = pending[static_cast<std::size_t>(slot)];
  const char* name = held.name.exchange(nullptr);
  if (name != nullptr) ::unlink(name);
  held.taken.store(false);
}

void mark_output_committed() { output_committed.store(true); }

EndSignalsHeld::EndSignalsHeld() {
  const sigset_t held = end_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &held, &previous);
}

EndSignalsHeld::~EndSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

}  // namespace keyswap
