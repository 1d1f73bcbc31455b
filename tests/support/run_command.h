// Runs a built program and captures what it shows the user.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace keyswap::testing {

struct CommandResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
};

struct CommandOptions {
  std::string directory;  // working directory; empty: the current one
  // Environment changes: a value sets the variable, nullopt-like "\x01unset"
  // removes it. Everything else is inherited.
  std::map<std::string, std::string> environment;
  // When set, standard output goes to this file (appended to, created if
  // missing) instead of being captured.
  std::string stdout_file = {};
  // When not negative, the largest file the program may write (RLIMIT_FSIZE).
  long long file_size_limit = -1;
  // When not negative, the program runs as this user, with the group of the
  // same number and no other: a superuser's test runs an unprivileged one.
  // It is started from a copy in a folder of its own that every user may
  // enter, as the build tree may lie where only its owner can (a clone in a
  // fresh mktemp -d folder, or in /root); what else the program reads, such
  // as a catalogue, the test puts in a folder that user can enter.
  int user = -1;
  // When not negative, the most address space the program may take
  // (RLIMIT_AS), for tests of how much memory it holds.
  long long address_space_limit = -1;
};

inline const std::string UNSET = "\x01unset";

// A program started and not yet waited for.
struct StartedCommand {
  pid_t pid = -1;
  std::FILE* out = nullptr;  // its captured standard output and error
  std::FILE* err = nullptr;
  bool exited = false;  // waited for already
  int wait_status = 0;
  std::string copy_folder;  // the program's copy for another user, removed at the end
};

CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          const CommandOptions& options = {});

// Starts the program and returns at once.
StartedCommand start_command(const std::string& program, const std::vector<std::string>& args,
                             const CommandOptions& options = {});

// True when the program has ended within `milliseconds` (checked every
// millisecond).
bool ends_within(StartedCommand& command, int milliseconds);

// Waits for the program to end and collects what it wrote.
CommandResult finish_command(StartedCommand& command);

}  // namespace keyswap::testing
