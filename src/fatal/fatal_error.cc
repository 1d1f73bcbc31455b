#include "fatal/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace keyswap {

void fatal_error(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::exit(1);
}

}  // namespace keyswap
