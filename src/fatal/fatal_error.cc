#include "fatal/fatal_error.h"

#include <cstdlib>

#include "fatal/diagnostic.h"
#include "platform/console.h"

namespace keyswap {

namespace {

void write_fatal_text(std::string_view text) {
  // On a terminal the text gets a line of its own, not the banner's.
  end_stdout_line_on_terminal();
  write_stdout(text);
  write_stdout("\n");
}

}  // namespace

void fatal_error(std::string_view text) {
  write_fatal_text(text);
  std::exit(1);
}

void fatal_error_about(std::string_view text, std::string_view subject, std::string_view reason) {
  // The explanation follows the text it explains.
  write_fatal_text(text);
  write_diagnostic(subject, reason);
  std::exit(1);
}

}  // namespace keyswap
