// Runs code that may end the process (fatal_error, std::exit) or raise a
// failure in a forked child and shows how it ended: its exit status and its
// standard output. A failure raised ends the child as a program's run layer
// ends with it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "fatal/run_failure.h"

namespace keyswap::testing {

struct ChildResult {
  int status = -1;  // exit status; -1 when the child did not exit normally
  std::string out;  // everything the child wrote to standard output
};

// The child's standard output goes to a temporary file, so any amount of it
// is kept; `body` returning counts as exit status 0. Files the child writes
// are flushed by its exit, so the caller can read them afterwards.
template <typename Body>
ChildResult run_in_child(Body&& body) {
  std::FILE* captured = std::tmpfile();
  if (captured == nullptr) return {};
  std::fflush(nullptr);  // nothing buffered in the parent is written twice
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::fileno(captured), STDOUT_FILENO);
    try {
      body();
    } catch (const RunFailure& failure) {
      end_with_failure(failure);
    }
    std::exit(0);
  }
  ChildResult result;
  int wait_status = 0;
  if (child > 0 && ::waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  }
  std::rewind(captured);
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, captured)) > 0) result.out.append(block, got);
  std::fclose(captured);
  return result;
}

}  // namespace keyswap::testing
