#include "platform/pending_removal.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace keyswap {

namespace {

constexpr int END_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Process-wide because the two places that must remove the file cannot be
// handed anything: a signal handler and an atexit function. The name is
// built into `pending_storage` before `pending_name` points at it, so the
// handler only ever reads a complete C string; the atomic pointer is
// lock-free and therefore safe to read from a handler.
std::string pending_storage;
std::atomic<const char*> pending_name{nullptr};
bool cleanup_installed = false;

void remove_at_exit() {
  const char* name = pending_name.exchange(nullptr);
  if (name != nullptr) ::unlink(name);
}

// Only async-signal-safe calls: unlink, signal, raise. The default
// disposition restored, the re-raised signal ends the process with the
// signal's own status once this handler returns.
extern "C" void remove_and_reraise(int signal_number) {
  const char* name = pending_name.exchange(nullptr);
  if (name != nullptr) ::unlink(name);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void install_cleanup() {
  std::atexit(remove_at_exit);
  for (int signal_number : END_SIGNALS) {
    struct sigaction current {};
    // A signal the caller chose to ignore (nohup, a background job) stays
    // ignored.
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = remove_and_reraise;
    sigemptyset(&handler.sa_mask);
    for (int other : END_SIGNALS) sigaddset(&handler.sa_mask, other);
    ::sigaction(signal_number, &handler, nullptr);
  }
  cleanup_installed = true;
}

}  // namespace

void remove_if_run_ends(const std::string& path) {
  if (!cleanup_installed) install_cleanup();
  pending_name.store(nullptr);
  pending_storage = path;
  pending_name.store(pending_storage.c_str());
}

void forget_pending_file() { pending_name.store(nullptr); }

void remove_pending_file() { remove_at_exit(); }

EndSignalsHeld::EndSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : END_SIGNALS) sigaddset(&held, signal_number);
  ::sigprocmask(SIG_BLOCK, &held, &previous);
}

EndSignalsHeld::~EndSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous, nullptr); }

}  // namespace keyswap
