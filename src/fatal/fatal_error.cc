/*
 * Ends a run on one text: thrown as a RunFailure, nothing written, inside a FailuresReturned
 * scope; otherwise printed before exit.
 */
#include "fatal/fatal_error.h"

#include <cstdlib>
#include <string>

#include "fatal/run_failure.h"

namespace keyswap {

void fatal_error(std::string_view text) {
  if (failures_returned()) throw RunFailure{std::string(text), {}, {}, FailureLines::none};
  write_fatal_text(text);
  std::exit(1);
}

}  // namespace keyswap
