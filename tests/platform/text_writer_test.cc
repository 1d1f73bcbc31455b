/*
 * Checks the line ends that write_text stores and its result when the device is full.
 */
#include "platform/text_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace keyswap {
namespace {

TEST(WriteText, StoresEachLineEndAsCrLf) {
  testing::TempDir dir;
  std::string path = dir.path("out.txt");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // Only the LF is expanded and a CR already there is kept, so "b\r\n" is stored as "b\r\r\n".
  ASSERT_TRUE(write_text(file, "a\nb\r\n\n"));
  ASSERT_TRUE(write_text(file, "no line end"));
  std::fclose(file);
  EXPECT_EQ(testing::read_file(path), "a\r\nb\r\r\n\r\nno line end");
}

TEST(WriteText, ReportsAFullDevice) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // Unbuffered, so the write fails inside write_text and not later in fclose.
  std::setvbuf(full, nullptr, _IONBF, 0);
  EXPECT_FALSE(write_text(full, "x\n"));
  std::fclose(full);
}

}  // namespace
}  // namespace keyswap
