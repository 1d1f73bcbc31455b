#include "platform/text_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
  while (read_text_line_to_nul(reader, line) == LineRead::line) lines.push_back(line);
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
  EXPECT_EQ(lines_of(std::string("n\0l\nm\n", 6)), (Lines{"n", "m"}));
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

TEST(ReadTextLine, ReadsAMemoryStream) {
  // A stream without a descriptor is read through the standard library.
  std::string bytes = "one\r\ntwo\x1Agone";
  std::FILE* file = ::fmemopen(bytes.data(), bytes.size(), "rb");
  ASSERT_NE(file, nullptr);
  TextReader reader = make_text_reader(file);
  std::string line;
  ASSERT_EQ(read_text_line_to_nul(reader, line), LineRead::line);
  EXPECT_EQ(line, "one");
  ASSERT_EQ(read_text_line_to_nul(reader, line), LineRead::line);
  EXPECT_EQ(line, "two");
  EXPECT_EQ(read_text_line_to_nul(reader, line), LineRead::end);
  std::fclose(file);
}

TEST(ReadTextLine, ReportsAFailedRead) {
  std::FILE* dir = std::fopen("/", "rb");
  ASSERT_NE(dir, nullptr);
  TextReader reader = make_text_reader(dir);
  std::string line;
  EXPECT_EQ(read_text_line_to_nul(reader, line), LineRead::error);
  std::fclose(dir);
}

TEST(ReadTextLineToNul, KeepsNothingAfterANul) {
  std::FILE* file =
      testing::stream_of(std::string("ab\0cd\r\n", 7) + std::string("a\r\0\r\n", 5) + "next\r\n" +
                         std::string("\0", 1) + std::string(8 << 20, 'x') + "\n");
  TextReader reader = make_text_reader(file);
  std::string line;
  ASSERT_EQ(read_text_line_to_nul(reader, line), LineRead::line);
  EXPECT_EQ(line, "ab");
  ASSERT_EQ(read_text_line_to_nul(reader, line), LineRead::line);
  EXPECT_EQ(line, "a\r");  // the CR before the NUL is text, not a line end
  ASSERT_EQ(read_text_line_to_nul(reader, line), LineRead::line);
  EXPECT_EQ(line, "next");
  // Eight megabytes behind a NUL are read past, not stored.
  std::string fresh;
  ASSERT_EQ(read_text_line_to_nul(reader, fresh), LineRead::line);
  EXPECT_EQ(fresh, "");
  EXPECT_LT(fresh.capacity(), std::size_t{1} << 20);
  EXPECT_LT(reader.block.capacity(), std::size_t{1} << 20);
  EXPECT_EQ(read_text_line_to_nul(reader, fresh), LineRead::end);
  std::fclose(file);
}

TEST(AppendTextLineToNul, AddsEachLineToWhatTheTextHolds) {
  // The first line fills the first read block (64 KiB) up to its LF, so the
  // empty line after it is read from a block of its own.
  const std::string first = std::string(65533, 'a') + std::string("\r\0\n", 3);
  std::FILE* file = testing::stream_of(first + "\nb\r\nc");
  TextReader reader = make_text_reader(file);
  std::string text = "kept";
  ASSERT_EQ(append_text_line_to_nul(reader, text), LineRead::line);
  const std::string after_first = "kept" + std::string(65533, 'a') + "\r";
  EXPECT_EQ(text, after_first);
  // An empty line adds nothing and leaves the CR the text ends with.
  ASSERT_EQ(append_text_line_to_nul(reader, text), LineRead::line);
  EXPECT_EQ(text, after_first);
  ASSERT_EQ(append_text_line_to_nul(reader, text), LineRead::line);
  EXPECT_EQ(text, after_first + "b");
  ASSERT_EQ(append_text_line_to_nul(reader, text), LineRead::line);
  EXPECT_EQ(text, after_first + "bc");
  EXPECT_EQ(append_text_line_to_nul(reader, text), LineRead::end);
  EXPECT_EQ(text, after_first + "bc");
  std::fclose(file);
}

TEST(ReadTextLine, ReturnsALineOnceItHasArrivedThroughAPipe) {
  // The writer keeps the pipe open: a reader that waited for a full block
  // would never return.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "one\r\ntw", 7), 7);
  std::FILE* file = ::fdopen(ends[0], "rb");
  TextReader reader = make_text_reader(file);
  std::string line;
  ASSERT_EQ(read_text_line_to_nul(reader, line), LineRead::line);
  EXPECT_EQ(line, "one");
  ASSERT_EQ(::write(ends[1], "o\n", 2), 2);
  ::close(ends[1]);
  ASSERT_EQ(read_text_line_to_nul(reader, line), LineRead::line);
  EXPECT_EQ(line, "two");
  EXPECT_EQ(read_text_line_to_nul(reader, line), LineRead::end);
  std::fclose(file);
}

TEST(StartsWithTwoNuls, LooksAtTheFirstTwoBytesOnly) {
  struct Case {
    std::string bytes;
    bool worksheet;
  };
  for (const Case& c : {Case{std::string("\0\0\x02\0", 4), true},
                        Case{std::string("\0\0", 2), true}, Case{std::string("\0a\n", 3), false},
                        Case{"a\0\0", false}, Case{std::string("\0", 1), false}, Case{"", false},
                        Case{std::string("\x1A\0\0", 3), false}}) {
    std::FILE* file = testing::stream_of(c.bytes);
    TextReader reader = make_text_reader(file);
    EXPECT_EQ(starts_with_two_nuls(reader), c.worksheet) << ::testing::PrintToString(c.bytes);
    // What was looked at is still read as text afterwards.
    std::string line;
    std::string all;
    while (read_text_line_to_nul(reader, line) == LineRead::line) all += line + "|";
    std::string expected;
    TextReader again = make_text_reader(file);
    std::rewind(file);
    while (read_text_line_to_nul(again, line) == LineRead::line) expected += line + "|";
    EXPECT_EQ(all, expected) << ::testing::PrintToString(c.bytes);
    std::fclose(file);
  }
}

TEST(StartsWithTwoNuls, WaitsForASecondByteOnlyAfterANul) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  std::FILE* file = ::fdopen(ends[0], "rb");
  TextReader reader = make_text_reader(file);
  EXPECT_FALSE(starts_with_two_nuls(reader));  // returns with the writer still open
  ::close(ends[1]);
  std::fclose(file);
}

}  // namespace
}  // namespace keyswap
