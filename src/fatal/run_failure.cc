#include "fatal/run_failure.h"

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"

namespace keyswap {

void raise_failure(std::string_view text) {
  throw RunFailure{std::string(text), {}, {}, FailureLines::none};
}

void raise_failure(RunFailure failure) { throw std::move(failure); }

void raise_failure_about(std::string_view text, std::string_view reason) {
  throw RunFailure{std::string(text), {}, std::string(reason), FailureLines::reason};
}

void raise_failure_about(std::string_view text, std::string_view subject, std::string_view reason) {
  throw RunFailure{std::string(text), std::string(subject), std::string(reason),
                   FailureLines::subject_and_reason};
}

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
