// Messages go to standard output, byte for byte, nothing interpreted.
#pragma once

#include <string_view>

namespace keyswap {

// Writes the bytes of `text` to standard output unchanged: no format
// directive is read and no line end is added.
void write_stdout(std::string_view text);

}  // namespace keyswap
