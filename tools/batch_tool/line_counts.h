// A text file's lines counted as the labels of a worksheet are: every line,
// the last one also without a line end, and those whose translation differs.
#pragma once

#include <cstdint>
#include <string_view>

namespace keyswap {

struct LineCounts {
  std::uint64_t lines = 0;
  std::uint64_t changed = 0;
};

// The lines of `before` and how many of them `after`, its translation, has
// changed. A translation keeps every line end where the line had one, so
// the n-th line of one is the n-th line of the other.
LineCounts count_lines_changed(std::string_view before, std::string_view after);

}  // namespace keyswap
