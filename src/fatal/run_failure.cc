#include "fatal/run_failure.h"

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"

namespace keyswap {

namespace {

// Per thread, so that each thread of a batch decides for itself; nothing is
// shared between threads.
thread_local int returning_scopes = 0;

}  // namespace

FailuresReturned::FailuresReturned() { ++returning_scopes; }

FailuresReturned::~FailuresReturned() { --returning_scopes; }

bool failures_returned() { return returning_scopes > 0; }

void end_with_failure(const RunFailure& failure) {
  switch (failure.lines) {
    case FailureLines::none: fatal_error(failure.text);
    case FailureLines::reason: fatal_error_about(failure.text, failure.reason);
    case FailureLines::subject_and_reason:
      fatal_error_about(failure.text, failure.subject, failure.reason);
  }
  fatal_error(failure.text);
}

}  // namespace keyswap
