// A text file's lines counted as the labels of a worksheet are: every line,
// the last one also without a line end, and those whose translation differs.
#pragma once

#include <cstdint>
#include <string>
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

namespace keyswap {

// The same counts taken as the translation is written, against the input
// read back from its descriptor as the output comes, in memory bounded by
// a block however long the lines: for inputs too large to hold whole.
struct LineTally {
  int input_fd = -1;
  std::uint64_t input_at = 0;  // the file offset of the next block
  std::string block;           // input bytes read ahead
  std::size_t block_at = 0;
  std::size_t block_size = 0;
  bool input_ended = false;
  bool line_open = false;        // the output's current line has bytes
  bool line_differs = false;     // and differs from the input's
  bool input_line_done = false;  // the input's current line was read to its end
  bool extra_line = false;       // the output's line is beyond the input's end
  bool read_failed = false;
  bool same = true;           // the output so far is the input's start
  std::uint64_t written = 0;  // output bytes compared
  LineCounts counts;
};

// Compares the next bytes of the output with the input.
void tally_output(LineTally& tally, std::string_view bytes);

// Ends the tally once the whole output was written: the input's last line,
// and any lines of it that the output lacks. False when the input could not
// be read.
bool finish_tally(LineTally& tally);

}  // namespace keyswap
