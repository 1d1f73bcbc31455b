#include "fatal/fatal_error.h"

#include <cstdlib>

namespace keyswap {

void fatal_error(std::string_view text) {
  write_fatal_text(text);
  std::exit(1);
}

}  // namespace keyswap
