#include "platform/console.h"

#include <cstdio>

namespace keyswap {

void write_stdout(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace keyswap
