#include <cstdlib>

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"

namespace keyswap {

void fatal_error_about(std::string_view text, std::string_view subject, std::string_view reason) {
  // The explanation follows the text it explains.
  write_fatal_text(text);
  write_diagnostic(subject, reason);
  std::exit(1);
}

void fatal_error_about(std::string_view text, std::string_view reason) {
  write_fatal_text(text);
  write_diagnostic(reason);
  std::exit(1);
}

}  // namespace keyswap
