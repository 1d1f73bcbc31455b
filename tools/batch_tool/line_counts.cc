#include "batch_tool/line_counts.h"

namespace keyswap {

namespace {

// The line at the start of `text`, with its line end, and the rest after it.
std::string_view take_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
  const std::string_view line = text.substr(0, size);
  text.remove_prefix(size);
  return line;
}

}  // namespace

LineCounts count_lines_changed(std::string_view before, std::string_view after) {
  LineCounts counts;
  while (!before.empty()) {
    ++counts.lines;
    if (take_line(before) != take_line(after)) ++counts.changed;
  }
  return counts;
}

}  // namespace keyswap
