// A text file's lines counted as labels: the tally taken as a translation is
// written gives what comparing the two whole texts gives, however the
// output comes in pieces.
#include "batch_tool/line_counts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace keyswap {
namespace {

struct Pair {
  std::string before;
  std::string after;
  std::uint64_t lines;
  std::uint64_t changed;
};

const std::vector<Pair> PAIRS = {
    {"", "", 0, 0},
    {"copy\r\nkeep\r\n", "kopieren\r\nkeep\r\n", 2, 1},
    {"a\nb", "a\nb", 2, 0},
    {"a\nb", "a\nc", 2, 1},
    {"a\n\n\nb\n", "a\n\n\nb\n", 4, 0},
    {"abc\n", "abc", 1, 1},              // the output lacks the line end
    {"abc", "abc\n", 1, 1},              // the output adds one
    {"ab\ncd\n", "ab\n", 2, 1},          // the output lacks a line
    {"ab\n", "ab\ncd\n", 1, 0},          // a line beyond the input counts for none
    {"ab", "abc\n", 1, 1},               // the output's line runs past the input's end
    {"x\ny\n", "xx\ny\n", 2, 1},         // a longer line, then the same
    {"long line\nz\n", "l\nz\n", 2, 1},  // a shorter line, then the same
};

std::FILE* file_holding(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  return file;
}

TEST(LineCounts, TheTallyCountsAsTheWholeTextsDo) {
  for (const Pair& pair : PAIRS) {
    SCOPED_TRACE(::testing::PrintToString(pair.before) + " -> " +
                 ::testing::PrintToString(pair.after));
    const LineCounts whole = count_lines_changed(pair.before, pair.after);
    EXPECT_EQ(whole.lines, pair.lines);
    EXPECT_EQ(whole.changed, pair.changed);
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
      std::FILE* input = file_holding(pair.before);
      LineTally tally;
      tally.input_fd = ::fileno(input);
      for (std::size_t at = 0; at < pair.after.size(); at += piece) {
        tally_output(tally, std::string_view(pair.after).substr(at, piece));
      }
      EXPECT_TRUE(finish_tally(tally));
      EXPECT_EQ(tally.counts.lines, pair.lines) << "pieces of " << piece;
      EXPECT_EQ(tally.counts.changed, pair.changed) << "pieces of " << piece;
      EXPECT_EQ(tally.same, pair.before == pair.after) << "pieces of " << piece;
      std::fclose(input);
    }
  }
}

TEST(LineCounts, LinesLongerThanTheTallysBlock) {
  const std::string line(200000, 'w');
  std::string changed = line;
  changed[150000] = 'v';
  std::FILE* input = file_holding(line + "\n" + line + "\n");
  LineTally tally;
  tally.input_fd = ::fileno(input);
  tally_output(tally, changed + "\n" + line + "\n");
  EXPECT_TRUE(finish_tally(tally));
  EXPECT_EQ(tally.counts.lines, 2u);
  EXPECT_EQ(tally.counts.changed, 1u);
  EXPECT_FALSE(tally.same);
  std::fclose(input);
}

}  // namespace
}  // namespace keyswap
