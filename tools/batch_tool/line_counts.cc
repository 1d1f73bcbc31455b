#include "batch_tool/line_counts.h"

#include <unistd.h>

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

namespace keyswap {

namespace {

constexpr std::size_t TALLY_BLOCK_SIZE = std::size_t{1} << 16;

// The next input byte, or -1 at its end.
int next_input(LineTally& tally) {
  if (tally.block_at == tally.block_size) {
    if (tally.input_ended) return -1;
    tally.block.resize(TALLY_BLOCK_SIZE);
    const ssize_t got = ::pread(tally.input_fd, tally.block.data(), tally.block.size(),
                                static_cast<off_t>(tally.input_at));
    if (got <= 0) {
      tally.read_failed = got < 0;
      tally.input_ended = true;
      return -1;
    }
    tally.input_at += static_cast<std::uint64_t>(got);
    tally.block_at = 0;
    tally.block_size = static_cast<std::size_t>(got);
  }
  return static_cast<unsigned char>(tally.block[tally.block_at++]);
}

// Reads the input's current line to its end.
void finish_input_line(LineTally& tally) {
  if (tally.input_line_done) return;
  for (int c; (c = next_input(tally)) != -1 && c != '\n';) {
  }
  tally.input_line_done = true;
}

// The output's line has ended (at a line end, or at the end of the output).
void end_line(LineTally& tally) {
  if (!tally.extra_line) {
    if (tally.line_differs) {
      finish_input_line(tally);
      ++tally.counts.changed;
    }
    ++tally.counts.lines;
  }
  tally.extra_line = false;
  tally.line_open = false;
  tally.line_differs = false;
  tally.input_line_done = false;
}

}  // namespace

void tally_output(LineTally& tally, std::string_view bytes) {
  tally.written += bytes.size();
  for (const char byte : bytes) {
    const int c = static_cast<unsigned char>(byte);
    const bool line_starts = !tally.line_open;
    tally.line_open = true;
    if (!tally.line_differs) {
      const int expected = next_input(tally);
      if (expected != c) {
        tally.line_differs = true;
        tally.same = false;
        tally.extra_line = line_starts && expected == -1;
        // An input line that ended here, or an input that did, is read to
        // its end already.
        tally.input_line_done = expected == '\n' || expected == -1;
      } else if (c == '\n') {
        tally.input_line_done = true;
      }
    }
    if (c == '\n') end_line(tally);
  }
}

bool finish_tally(LineTally& tally) {
  if (tally.line_open) {
    if (!tally.line_differs) {
      const int more = next_input(tally);
      if (more != -1) {
        tally.line_differs = true;
        tally.same = false;
        tally.input_line_done = more == '\n';
      }
    }
    end_line(tally);
  }
  // Lines of the input beyond the output's end are changed: to nothing.
  for (int c; (c = next_input(tally)) != -1;) {
    tally.same = false;
    tally.line_differs = true;
    tally.input_line_done = c == '\n';
    end_line(tally);
  }
  return !tally.read_failed;
}

}  // namespace keyswap
