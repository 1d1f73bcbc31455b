// An output that keeps its own file (here: it has a second hard link) and a
// disk without room. The output's own disk: the copy over it gets its room
// first, or the output is left exactly as it was; a copy that fails once it
// has begun says the output is damaged and where the translation is. The
// temporary file's disk: a full $TMPDIR gives way to /tmp, and where no
// folder has room the line names the temporary file, unless the input
// failed first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/small_disk.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

using Files = std::map<std::string, std::string>;
constexpr std::size_t MIB = std::size_t{1} << 20;
const std::string FROM = "{copy\r\n{let\r\n";
const std::string TO = "{kopieren\r\n{lass\r\n";
const std::string SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1..B5}") + end_record();
const std::string TRANSLATED =
    version_record(VERSION_4) + label_record(LABEL_V4, "{kopieren A1..B5}") + end_record();
const std::string WRITE_ERROR = BANNER + "File write Error\n";

// A run whose output `out` (in the run's folder unless placed elsewhere)
// has the second name `other`, with a folder of its own for TMPDIR.
struct LinkedOutputRun {
  KeyswapRun run;
  TempDir temp;

  LinkedOutputRun() {
    run.file("en.dic", FROM);
    run.file("de.dic", TO);
    run.environment["TMPDIR"] = temp.root;
  }

  // Writes the output and its second name in `folder`.
  static void link_output(const std::string& folder, const std::string& bytes) {
    write_file(folder + "/out.wsf", bytes);
    EXPECT_EQ(::link((folder + "/out.wsf").c_str(), (folder + "/other.wsf").c_str()), 0);
  }

  // What keyswap writes for `input` where it may replace its output.
  std::string translation_of(const std::string& input) const {
    EXPECT_EQ(run.run({input, "expected.wsf", "en.dic", "de.dic"}).status, 0);
    const std::string bytes = run.read("expected.wsf");
    ::unlink(run.dir.path("expected.wsf").c_str());
    return bytes;
  }
};

struct stat status_of(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status;
}

// Where the file system reserves blocks, and where it cannot and its free
// space is checked instead.
TEST(FullDisk, AnOutputWithoutRoomForItsTranslationIsLeftAsItWas) {
  for (const bool can_reserve : {true, false}) {
    SCOPED_TRACE(can_reserve ? "reserved" : "free space checked");
    SmallDisk disk(4 * MIB);
    if (!disk.skip.empty()) GTEST_SKIP() << disk.skip;
    LinkedOutputRun linked;
    if (!can_reserve) linked.run.environment["KEYSWAP_TEST_CANNOT_RESERVE"] = "1";
    const std::string earlier = std::string(2, '\0') + std::string(MIB, 'e');
    LinkedOutputRun::link_output(disk.folder.root, earlier);
    linked.run.file("big.wsf", large_worksheet(6 * MIB));
    const std::string out = disk.path("out.wsf");
    const struct stat before = status_of(out);
    CommandResult result = linked.run.run({"big.wsf", out, "en.dic", "de.dic"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, WRITE_ERROR);
    EXPECT_EQ(result.err, "keyswap: cannot replace output '" + out +
                              "' in place: No space left on device; left as it was\n");
    EXPECT_EQ(snapshot_dir(disk.folder.root),
              (Files{{"out.wsf", earlier}, {"other.wsf", earlier}}));
    const struct stat after = status_of(out);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(entry_names(linked.temp.root).empty());

    // A translation that fits is copied over it.
    linked.run.file("fits.wsf", large_worksheet(MIB + MIB / 2));
    const std::string expected = linked.translation_of("fits.wsf");
    result = linked.run.run({"fits.wsf", out, "en.dic", "de.dic"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(snapshot_dir(disk.folder.root),
              (Files{{"out.wsf", expected}, {"other.wsf", expected}}));
  }
}

TEST(FullDisk, ACopyThatFailsOnceBegunSaysTheOutputIsDamagedAndKeepsTheTranslation) {
  LinkedOutputRun linked;
  LinkedOutputRun::link_output(linked.run.dir.root, std::string(2, '\0') + "earlier");
  linked.run.file("sheet.wsf", SHEET);
  linked.run.environment["KEYSWAP_TEST_COPY_FAILS_AFTER"] = "1";
  const CommandResult result = linked.run.run({"sheet.wsf", "out.wsf", "en.dic", "de.dic"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, WRITE_ERROR);
  const auto kept = entry_names(linked.temp.root);
  ASSERT_EQ(kept.size(), 1U);
  const std::string kept_path = linked.temp.path(*kept.begin());
  EXPECT_EQ(result.err,
            "keyswap: output 'out.wsf' is damaged: Input/output error; the whole "
            "translation is kept in '" +
                kept_path + "'\n");
  EXPECT_EQ(read_file(kept_path), TRANSLATED);
}

TEST(FullDisk, AFullTmpdirGivesWayToTmp) {
  SmallDisk tmpdir(MIB);
  if (!tmpdir.skip.empty()) GTEST_SKIP() << tmpdir.skip;
  LinkedOutputRun linked;
  linked.run.file("big.wsf", large_worksheet(3 * MIB));
  const std::string expected = linked.translation_of("big.wsf");
  LinkedOutputRun::link_output(linked.run.dir.root, SHEET);
  linked.run.environment["TMPDIR"] = tmpdir.folder.root;
  const CommandResult result = linked.run.run({"big.wsf", "out.wsf", "en.dic", "de.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, BANNER);
  EXPECT_EQ(result.err, "keyswap: out.wsf: written in place, as it has more than one hard link\n");
  EXPECT_EQ(linked.run.read("out.wsf"), expected);
  EXPECT_EQ(linked.run.read("other.wsf"), expected);
  EXPECT_TRUE(entry_names(tmpdir.folder.root).empty());
}

TEST(FullDisk, WithNoRoomForTheTemporaryFileTheLineNamesItUnlessTheInputFailedFirst) {
  SmallDisk tmpdir(MIB);
  if (!tmpdir.skip.empty()) GTEST_SKIP() << tmpdir.skip;
  LinkedOutputRun linked;
  const std::string big = large_worksheet(3 * MIB);
  linked.run.file("big.wsf", big);
  linked.run.file("cut.wsf", big.substr(0, big.size() - 3));
  LinkedOutputRun::link_output(linked.run.dir.root, SHEET);
  linked.run.environment["TMPDIR"] = tmpdir.folder.root;
  // /tmp takes no new file, as if it were out of inodes.
  linked.run.environment["KEYSWAP_TEST_FULL_FOLDERS"] = "/tmp";
  const auto before = linked.run.files();

  CommandResult result = linked.run.run({"big.wsf", "out.wsf", "en.dic", "de.dic"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, WRITE_ERROR);
  EXPECT_EQ(result.err, "keyswap: cannot write temporary file in '" + tmpdir.folder.root +
                            "' or '/tmp': No space left on device\n");
  EXPECT_EQ(linked.run.files(), before);

  result = linked.run.run({"cut.wsf", "out.wsf", "en.dic", "de.dic"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, BANNER + "File Read Error\n");
  EXPECT_NE(result.err.find("; the worksheet is cut short\n"), std::string::npos) << result.err;
  EXPECT_EQ(linked.run.files(), before);
  EXPECT_TRUE(entry_names(tmpdir.folder.root).empty());
}

}  // namespace
}  // namespace keyswap::testing
