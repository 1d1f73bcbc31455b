#include "platform/pending_removal.h"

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

// Process-wide because the two places that must remove the file cannot be
// handed anything: a signal handler and an atexit function. The name is
// built into `pending_storage` before `pending_name` points at it, so the
// handler only ever reads a complete C string; the atomics are lock-free
// and therefore safe to read from a handler.
std::string pending_storage;
std::atomic<const char*> pending_name{nullptr};
std::atomic<bool> output_committed{false};
bool cleanup_installed = false;

sigset_t end_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : END_SIGNALS) sigaddset(&set, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&set, signal_number);
  }
  return set;
}

void remove_at_exit() {
  const char* name = pending_name.exchange(nullptr);
  if (name != nullptr) ::unlink(name);
}

// Only async-signal-safe calls: unlink, signal, raise. The default
// disposition restored, the re-raised signal ends the process with the
// signal's own status once this handler returns.
extern "C" void remove_and_reraise(int signal_number) {
  if (output_committed.load() && signal_number != SIGPIPE) return;
  const char* name = pending_name.exchange(nullptr);
  if (name != nullptr) ::unlink(name);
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

void install_end_cleanup() {
  if (cleanup_installed) return;
  std::atexit(remove_at_exit);
  const sigset_t all = end_signal_set();
  for (int signal_number : END_SIGNALS) install_handler(signal_number, all);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install_handler(signal_number, all);
  }
  cleanup_installed = true;
}

void remove_if_run_ends(const std::string& path) {
  install_end_cleanup();
  pending_name.store(nullptr);
  pending_storage = path;
  pending_name.store(pending_storage.c_str());
}

void forget_pending_file() { pending_name.store(nullptr); }

void remove_pending_file() { remove_at_exit(); }

void mark_output_committed() { output_committed.store(true); }

EndSignalsHeld::EndSignalsHeld() {
  const sigset_t held = end_signal_set();
  ::sigprocmask(SIG_BLOCK, &held, &previous);
}

EndSignalsHeld::~EndSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }

}  // namespace keyswap
