#include "platform/console.h"

#include <cstdio>

namespace keyswap {

void write_stdout(std::string_view text) {
  // An empty view may carry no pointer at all, which fwrite must not get.
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace keyswap
