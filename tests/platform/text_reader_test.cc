#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/files.h"

namespace keyswap {
namespace {

std::vector<std::string> lines_of(const std::string& bytes) {
  std::FILE* file = testing::stream_of(bytes);
  TextReader reader = make_text_reader(file);
  std::vector<std::string> lines;
  std::string line;
  while (read_text_line(reader, line) == LineRead::line) lines.push_back(line);
  std::fclose(file);
  return lines;
}

TEST(ReadTextLine, FollowsTheTextConventions) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(lines_of(""), Lines{});
  EXPECT_EQ(lines_of("\n"), Lines{""});
  EXPECT_EQ(lines_of("a\r\nb\n"), (Lines{"a", "b"}));
  EXPECT_EQ(lines_of("a\rb\r\r\n"), (Lines{"a\rb\r"}));
  EXPECT_EQ(lines_of("last"), (Lines{"last"}));
  EXPECT_EQ(lines_of("cr at end\r"), (Lines{"cr at end\r"}));
  EXPECT_EQ(lines_of("a\n\x1A"
                     "b\n"),
            (Lines{"a"}));
  EXPECT_EQ(lines_of("a\x1A\nb"), (Lines{"a"}));
  EXPECT_EQ(lines_of(std::string("n\0l\n", 4)), (Lines{std::string("n\0l", 3)}));
}

TEST(ReadTextLine, LinesLongerThanTheReadBlock) {
  std::string long_line(200000, 'x');
  // The CR of a CR LF pair falls on a block boundary somewhere in here.
  std::string bytes;
  for (int i = 0; i < 5; ++i)
    bytes += long_line + std::string(static_cast<std::size_t>(i), 'y') + "\r\n";
  std::vector<std::string> lines = lines_of(bytes);
  ASSERT_EQ(lines.size(), 5U);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(lines[i], long_line + std::string(static_cast<std::size_t>(i), 'y'));
}

TEST(ReadTextLine, ReportsAFailedRead) {
  std::FILE* dir = std::fopen("/", "rb");
  ASSERT_NE(dir, nullptr);
  TextReader reader = make_text_reader(dir);
  std::string line;
  EXPECT_EQ(read_text_line(reader, line), LineRead::error);
  std::fclose(dir);
}

}  // namespace
}  // namespace keyswap
