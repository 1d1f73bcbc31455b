/*
 * Checks that files are compared by identity rather than by path or content, and that closing a
 * stream reports data that could not be written.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace keyswap {
namespace {

TEST(SameFile, SeesThroughOtherNamesForOneFile) {
  testing::TempDir dir;
  std::string a = dir.path("a.txt");
  testing::write_file(a, "x");
  // Same content as a.txt but a different file, so a comparison of bytes would wrongly match it.
  testing::write_file(dir.path("b.txt"), "x");
  ASSERT_EQ(::link(a.c_str(), dir.path("hard").c_str()), 0);
  ASSERT_EQ(::symlink(a.c_str(), dir.path("soft").c_str()), 0);
  FilePtr open = open_file(a.c_str(), "rb");
  ASSERT_TRUE(open);
  EXPECT_TRUE(names_open_file(a.c_str(), open.get()));
  EXPECT_TRUE(names_open_file((dir.root + "/./a.txt").c_str(), open.get()));
  EXPECT_TRUE(names_open_file(dir.path("hard").c_str(), open.get()));
  EXPECT_TRUE(names_open_file(dir.path("soft").c_str(), open.get()));
  EXPECT_FALSE(names_open_file(dir.path("b.txt").c_str(), open.get()));
  EXPECT_FALSE(names_open_file(dir.path("missing").c_str(), open.get()));
  EXPECT_TRUE(names_same_file(dir.path("soft").c_str(), dir.path("hard").c_str()));
  EXPECT_FALSE(names_same_file(a.c_str(), dir.path("missing").c_str()));
}

TEST(CloseFile, ReportsBytesThatNeverReachedTheFile) {
  FilePtr full = open_file("/dev/full", "wb");
  ASSERT_TRUE(full);
  // The text fits in the stream's buffer, so the device's refusal only shows when closing flushes
  // it.
  std::fputs("lost", full.get());
  EXPECT_FALSE(close_file(full));
  // The pointer is emptied even when the close fails; closing an empty one counts as success.
  EXPECT_FALSE(full);
  FilePtr none;
  EXPECT_TRUE(close_file(none));
}

}  // namespace
}  // namespace keyswap
