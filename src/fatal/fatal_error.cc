#include "fatal/fatal_error.h"

#include <cstdlib>

#include "platform/console.h"

namespace keyswap {

void fatal_error(std::string_view text) {
  // On a terminal the text gets a line of its own, not the banner's.
  end_stdout_line_on_terminal();
  write_stdout(text);
  write_stdout("\n");
  std::exit(1);
}

}  // namespace keyswap
