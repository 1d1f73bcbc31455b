// Runs a built program and captures what it shows the user.
#pragma once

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
};

inline const std::string UNSET = "\x01unset";

CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          const CommandOptions& options = {});

}  // namespace keyswap::testing
