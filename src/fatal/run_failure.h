// A failure as a value: what fatal_error and fatal_error_about would write,
// held instead of written. Below the programs' run layers every failure is
// one of these; a caller that translates many files in one process goes on
// after one of them fails, and a program's run layer ends with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// Fail the operation under way with the failure fatal_error or
// fatal_error_about would report: the failure travels up as a RunFailure to
// the call that returns it as a value (the walks, the translations, the
// dictionary load and the search build), and only a program's run layer
// ends the process with it.
[[noreturn]] void raise_failure(std::string_view text);
[[noreturn]] void raise_failure(RunFailure failure);
[[noreturn]] void raise_failure_about(std::string_view text, std::string_view reason);
[[noreturn]] void raise_failure_about(std::string_view text, std::string_view subject,
                                      std::string_view reason);

// Runs `work` and gives the failure it raised, or nothing.
template <typename Work>
std::optional<RunFailure> failure_of(Work&& work) {
  try {
    std::forward<Work>(work)();
  } catch (RunFailure& failure) {
    return std::move(failure);
  }
  return std::nullopt;
}

// Ends the process with `failure`, as fatal_error and fatal_error_about
// would have where it was raised: for a program's run layer.
[[noreturn]] void end_with_failure(const RunFailure& failure);

}  // namespace keyswap
