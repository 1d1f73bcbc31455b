// Output with the text conventions of the systems keyswap comes from: every
// line end is stored as CR LF.
#pragma once

#include <cstdio>
#include <string_view>

namespace keyswap {

// Writes `text` with each LF byte stored as CR LF; false if a write fell short.
bool write_text(std::FILE* file, std::string_view text);

}  // namespace keyswap
