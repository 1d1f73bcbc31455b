#include "console/console.h"
#include "fatal/fatal_error.h"

namespace keyswap {

void write_fatal_text(std::string_view text) {
  // On a terminal the text gets a line of its own, not the banner's.
  end_stdout_line_on_terminal();
  write_stdout(text);
  write_stdout("\n");
}

}  // namespace keyswap
