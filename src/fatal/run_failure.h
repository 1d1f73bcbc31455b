// A run's failure as a value: what fatal_error and fatal_error_about would
// write, held instead of written, for a caller that translates many files in
// one process and must go on after one of them fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keyswap {

// Which lines the failure explains itself with on standard error.
enum class FailureLines {
  none,                // fatal_error: the text alone
  reason,              // fatal_error_about(text, reason)
  subject_and_reason,  // fatal_error_about(text, subject, reason)
};

struct RunFailure {
  std::string text;  // what standard output would carry: "File Read Error"
  std::string subject;
  std::string reason;
  FailureLines lines = FailureLines::none;
  // When not 0, the catalogue message standard output carries instead of
  // `text` (a refusal: a worksheet of a version not translated, a file
  // that cannot serve in its role).
  std::uint16_t message = 0;
};

// While one lives on a thread, fatal_error and fatal_error_about called on
// that thread throw a RunFailure instead of ending the process, so that the
// caller that holds it gets the failure back. Scopes nest.
struct FailuresReturned {
  FailuresReturned();
  ~FailuresReturned();
  FailuresReturned(const FailuresReturned&) = delete;
  FailuresReturned& operator=(const FailuresReturned&) = delete;
};

// Whether a FailuresReturned lives on this thread.
bool failures_returned();

// Ends the process exactly as the call that made `failure` would have.
[[noreturn]] void end_with_failure(const RunFailure& failure);

}  // namespace keyswap
