/*
 * Ends a run with a text and its explanation, either thrown as a RunFailure for the scope's holder
 * or written out before exiting with status 1.
 */
#include <cstdlib>
#include <string>

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"

namespace keyswap {

void fatal_error_about(std::string_view text, std::string_view subject, std::string_view reason) {
  if (failures_returned()) {
    throw RunFailure{std::string(text), std::string(subject), std::string(reason),
                     FailureLines::subject_and_reason};
  }
  // The explanation follows the text it explains.
  write_fatal_text(text);
  write_diagnostic(subject, reason);
  std::exit(1);
}

void fatal_error_about(std::string_view text, std::string_view reason) {
  if (failures_returned()) {
    // The subject stays empty and the lines value records this overload, so end_with_failure can
    // repeat the same call.
    throw RunFailure{std::string(text), {}, std::string(reason), FailureLines::reason};
  }
  write_fatal_text(text);
  write_diagnostic(reason);
  std::exit(1);
}

}  // namespace keyswap
