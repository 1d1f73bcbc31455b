/*
 * Drives open_replaced_output and commit_output against real files in temporary folders and checks
 * what is on disk before, during and after a commit. The helper write_output runs the whole open,
 * write and commit sequence, while tests that look at the state in between hold a ReplacedOutput
 * themselves and flush its stream first. Folder listings show whether a temporary file exists or
 * was left behind. The targets are a plain file, a new file, symbolic links, a device, a file with
 * two names and a stream whose descriptor was closed.
 */
#include "platform/replaced_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace keyswap {
namespace {

using testing::entry_names;
using testing::read_file;
using testing::write_file;

// Uses lstat, so a symbolic link is described itself rather than the file it points to; the
// S_ISLNK checks depend on that. The struct starts zeroed, so a path that cannot be examined gives
// mode 0.
struct stat status_of(const std::string& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

// Opens `name`, writes `bytes` and commits; true when all of it succeeded.
bool write_output(const std::string& name, const std::string& bytes) {
  ReplacedOutput output;
  if (!open_replaced_output(name.c_str(), output)) return false;
  // The count fwrite returns is not looked at, so the result rests on commit_output alone.
  std::fwrite(bytes.data(), 1, bytes.size(), output.file.get());
  return commit_output(output);
}

TEST(ReplacedOutput, AppearsOnlyWhenCommitted) {
  testing::TempDir dir;
  const std::string out = dir.path("out");
  write_file(out, "old");
  {
    ReplacedOutput output;
    ASSERT_TRUE(open_replaced_output(out.c_str(), output));
    EXPECT_FALSE(output.temp_name.empty());
    std::fputs("new", output.file.get());
    // Without the flush, "new" could still sit in the stream's buffer, and finding "old" in the
    // output would prove nothing.
    std::fflush(output.file.get());
    EXPECT_EQ(read_file(out), "old");
    EXPECT_EQ(entry_names(dir.root).size(), 2U);  // the output and its temporary file
  }
  // Never committed: the temporary file is gone, the output untouched.
  EXPECT_EQ(read_file(out), "old");
  EXPECT_EQ(entry_names(dir.root), std::set<std::string>{"out"});
  ASSERT_TRUE(write_output(out, "new"));
  EXPECT_EQ(read_file(out), "new");
  EXPECT_EQ(entry_names(dir.root), std::set<std::string>{"out"});
}

TEST(ReplacedOutput, KeepsPermissionsOrTakesThoseOfANewFile) {
  testing::TempDir dir;
  const std::string kept = dir.path("kept");
  // 0604 gives others a right the group lacks, a mode no usual umask produces, so finding it
  // afterwards means it was carried over.
  write_file(kept, "old");
  ::chmod(kept.c_str(), 0604);
  ASSERT_TRUE(write_output(kept, "new"));
  EXPECT_EQ(status_of(kept).st_mode & 07777, 0604U);

  // A new file asks for 0666, and the mask 027 takes away group write and all rights of others:
  // 0666 & ~027 = 0640. The mask belongs to the whole process, so the old one is put back.
  const mode_t mask = ::umask(027);
  ASSERT_TRUE(write_output(dir.path("fresh"), "new"));
  ::umask(mask);
  EXPECT_EQ(status_of(dir.path("fresh")).st_mode & 07777, 0640U);
}

TEST(ReplacedOutput, WritesThroughASymbolicLink) {
  testing::TempDir dir;
  ASSERT_EQ(::mkdir(dir.path("real").c_str(), 0755), 0);
  write_file(dir.path("real/target"), "old");
  // A relative link target is resolved from the folder holding the link, here dir.root, not from
  // the working directory.
  ASSERT_EQ(::symlink("real/target", dir.path("link").c_str()), 0);
  ASSERT_EQ(::symlink("link", dir.path("link2").c_str()), 0);
  ASSERT_EQ(::symlink("real/absent", dir.path("dangling").c_str()), 0);
  // Two hops: link2 leads to link, which leads to real/target.
  ASSERT_TRUE(write_output(dir.path("link2"), "new"));
  ASSERT_TRUE(write_output(dir.path("dangling"), "made"));
  EXPECT_TRUE(S_ISLNK(status_of(dir.path("link")).st_mode));
  EXPECT_TRUE(S_ISLNK(status_of(dir.path("link2")).st_mode));
  EXPECT_TRUE(S_ISLNK(status_of(dir.path("dangling")).st_mode));
  EXPECT_EQ(read_file(dir.path("real/target")), "new");
  EXPECT_EQ(read_file(dir.path("real/absent")), "made");
  // Exactly these two names: no temporary file stays behind in the folder the links lead to.
  EXPECT_EQ(entry_names(dir.path("real")), (std::set<std::string>{"absent", "target"}));
}

TEST(ReplacedOutput, WritesADeviceInPlace) {
  ReplacedOutput output;
  ASSERT_TRUE(open_replaced_output("/dev/null", output));
  EXPECT_TRUE(output.temp_name.empty());
  std::fputs("new", output.file.get());
  EXPECT_TRUE(commit_output(output));
  // A folder that takes no new file leaves the open to the file itself.
  testing::TempDir dir;
  // The parent folder does not exist, so neither a temporary file nor the output itself can be
  // created there.
  ReplacedOutput missing;
  EXPECT_FALSE(open_replaced_output(dir.path("no/such/out").c_str(), missing));
  EXPECT_TRUE(entry_names(dir.root).empty());
}

TEST(ReplacedOutput, CopiesOverAFileThatMustStayTheSameFile) {
  // A file with a second name is written elsewhere and copied over itself
  // at the commit, so both names see the new bytes and nothing before.
  testing::TempDir dir;
  testing::TempDir elsewhere;
  ::setenv("TMPDIR", elsewhere.root.c_str(), 1);
  write_file(dir.path("a"), "old, and longer than what replaces it");
  ASSERT_EQ(::link(dir.path("a").c_str(), dir.path("b").c_str()), 0);
  // Replacing the file by a rename would give "a" a new inode and leave "b" with the old bytes; an
  // unchanged number shows the same file was rewritten.
  const ino_t inode = status_of(dir.path("a")).st_ino;
  {
    ReplacedOutput output;
    ASSERT_TRUE(open_replaced_output(dir.path("a").c_str(), output));
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // the TMPDIR folder.
    EXPECT_EQ(output.elsewhere.name.rfind(elsewhere.root + "/", 0), 0U) << output.elsewhere.name;
    std::fputs("new", output.file.get());
    std::fflush(output.file.get());
    EXPECT_EQ(read_file(dir.path("b")), "old, and longer than what replaces it");
    EXPECT_EQ(entry_names(elsewhere.root).size(), 1U);
    EXPECT_TRUE(commit_output(output));
  }
  ::unsetenv("TMPDIR");
  EXPECT_EQ(read_file(dir.path("a")), "new");
  EXPECT_EQ(read_file(dir.path("b")), "new");
  EXPECT_EQ(status_of(dir.path("a")).st_ino, inode);
  EXPECT_EQ(entry_names(dir.root), (std::set<std::string>{"a", "b"}));
  EXPECT_TRUE(entry_names(elsewhere.root).empty());
}

TEST(ReplacedOutput, AFailedFlushRemovesTheTemporaryFile) {
  testing::TempDir dir;
  const std::string out = dir.path("out");
  write_file(out, "old");
  ReplacedOutput output;
  ASSERT_TRUE(open_replaced_output(out.c_str(), output));
  // The stream already failed a write: the file is not whole.
  std::fputs("partial", output.file.get());
  // Puts "partial" into the temporary file before the descriptor is closed, so there is a
  // half-written file to remove.
  std::fflush(output.file.get());
  ::close(::fileno(output.file.get()));
  // This stays in the stream's buffer; writing it out must fail because the descriptor beneath is
  // closed.
  std::fputs("lost", output.file.get());
  EXPECT_FALSE(commit_output(output));
  EXPECT_EQ(read_file(out), "old");
  EXPECT_EQ(entry_names(dir.root), std::set<std::string>{"out"});
}

}  // namespace
}  // namespace keyswap
