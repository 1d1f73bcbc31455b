// keyswap-batch keeps what is not its own: under -i an input saved anew
// while it was translated, and one whose translation changes nothing, are
// left as they are; under -o nothing is written through a symbolic link in
// the output folder, and no folder is left behind for a file that failed; a
// low open-file limit costs speed, not files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "batch_tool/batch_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// A worksheet of over a megabyte, which the batch streams rather than
// reading it whole; `keyword` puts a keyword into its last label.
std::string large_worksheet(bool keyword) {
  // The 100000 labels hold 12 characters each, so their text alone is 1.2 million bytes.
  std::string sheet = version_record(VERSION_4);
  for (int i = 0; i < 100000; ++i) sheet += label_record(LABEL_V4, "nothing here");
  // Both words have four letters, so the two sheets have the same size, and whether anything
  // changes shows only at the last label.
  return sheet + label_record(LABEL_V4, keyword ? "copy" : "cell") + end_record();
}

// The times and identity -i must keep of a file it leaves alone.
struct Stamp {
  ino_t inode = 0;
  timespec modified{};
  // The change time cannot be set back by a program as the modification time can, so it also
  // betrays a write that restored the latter.
  timespec changed{};
  bool operator==(const Stamp& other) const {
    return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

// If stat fails, the stamp is all zeros and the failure is recorded, but the test goes on.
Stamp stamp_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return Stamp{status.st_ino, status.st_mtim, status.st_ctim};
}

// Sets a file's modification time well into the past, so that any write
// later in the test gives it another.
void age(const std::string& path) {
  // The first entry is the access time, the second the modification time. A failed ASSERT below
  // leaves only this helper, not the test that called it.
  const timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(BatchSafety, InPlaceLeavesAFileSavedAnewWhileItWasTranslated) {
  // A rename puts another inode under the name; a rewrite keeps the inode and the length, so only
  // the times and the bytes tell it apart.
  for (const char* by : {"rename", "rewrite"}) {
    SCOPED_TRACE(by);
    BatchRun run;
    run.file("a.wsf", generated_worksheet(VERSION_4, 40, 1));
    run.file("b.wsf", generated_worksheet(VERSION_16, 40, 2));
    run.file("c.wsf", generated_worksheet(VERSION_4, 40, 3));
    age(run.dir.path("b.wsf"));
    // Taken before the batch runs, since -i replaces these inputs with their translations.
    const std::string translated_a = run.keyswap_output("a.wsf");
    const std::string translated_c = run.keyswap_output("c.wsf");
    CommandOptions options;
    // BatchRun::batch would run the ordinary binary, so the directory has to be set here for the
    // one with the seam.
    options.directory = run.dir.root;
    options.environment = {{"KEYSWAP_TEST_RESAVE", "b.wsf"}, {"KEYSWAP_TEST_RESAVE_BY", by}};
    const CommandResult result =
        run_command(KEYSWAP_BATCH_SEAMS_BINARY,
                    {"-i", "-j", "2", "en.dic", "de.dic", "a.wsf", "b.wsf", "c.wsf"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("keyswap-batch: b.wsf: changed while it was translated; left as "
                              "it is\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(" 2 translated, 0 passed over, 1 failed; "), std::string::npos)
        << result.err;
    const std::string saved = run.read("b.wsf");
    // Only the rename leaves bytes known in full; the rewrite changes just the last byte of the
    // input.
    if (std::string(by) == "rename") {
      EXPECT_EQ(saved, "saved anew\r\n");
    }
    // Shows that the seam acted at all, in both ways of saving.
    EXPECT_NE(saved, generated_worksheet(VERSION_16, 40, 2)) << "the seam saved it anew";
    // The failure of b.wsf must not keep its neighbours from being translated.
    EXPECT_EQ(run.read("a.wsf"), translated_a);
    EXPECT_EQ(run.read("c.wsf"), translated_c);
    EXPECT_FALSE(file_exists(run.dir.path("b.wsf.saved")));
  }
}

TEST(BatchSafety, InPlaceLeavesAloneAFileItsTranslationDoesNotChange) {
  struct Case {
    const char* what;
    std::string bytes;
    bool text;
  };
  // The large sheet takes the streaming path and the small one does not, so both ways of finding
  // "unchanged" are tried.
  const std::vector<Case> cases = {
      {"worksheet", version_record(VERSION_4) + label_record(LABEL_V4, "nothing") + end_record(),
       false},
      {"large worksheet", large_worksheet(false), false},
      {"text", "no keyword\r\nhere\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BatchRun run;
    run.file("same.wsf", c.bytes);
    // A second input that does change shows that the same run replaces files where it should, and
    // gives the summary its "1 translated".
    run.file("changes.wsf", c.text ? "copy\r\n" : large_worksheet(true));
    age(run.dir.path("same.wsf"));
    const std::string changed = run.keyswap_output("changes.wsf", c.text);
    // Must follow age(), since setting the modification time itself moves the change time.
    const Stamp before = stamp_of(run.dir.path("same.wsf"));
    std::vector<std::string> args = {"-i",     "--report=r.tsv", "en.dic",
                                     "de.dic", "same.wsf",       "changes.wsf"};
    if (c.text) args.insert(args.begin(), "--text");
    const CommandResult result = run.batch(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("keyswap-batch: 1 translated, 1 unchanged, 0 passed over, 0 failed"),
              std::string::npos)
        << result.err;
    // Equal bytes alone would not reveal a file replaced by an identical copy; the inode and times
    // do.
    EXPECT_TRUE(stamp_of(run.dir.path("same.wsf")) == before);
    EXPECT_EQ(run.read("same.wsf"), c.bytes);
    EXPECT_EQ(run.read("changes.wsf"), changed);
    // The newline before and the tabs after tie the match to a row whose whole path is same.wsf.
    EXPECT_NE(run.read("r.tsv").find("\nsame.wsf\tunchanged\t"), std::string::npos)
        << run.read("r.tsv");
    EXPECT_EQ(entry_names(run.dir.root).count("same.wsf"), 1u);
    // -o writes every output, unchanged or not.
    const CommandResult copied =
        run.batch({c.text ? "--text" : "-q", "-o", "out", "en.dic", "de.dic", "same.wsf"});
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(run.read("out/same.wsf"), c.bytes);
  }
}

TEST(BatchSafety, NothingIsWrittenThroughALinkInTheOutputFolder) {
  BatchRun run;
  const std::string sheet = generated_worksheet(VERSION_4, 30, 4);
  for (const char* name : {"in/a.wsf", "in/t3/q/b.wsf", "in/t3/q/c.wsf", "in/t3/d.wsf"}) {
    run.file(name, sheet);
  }
  // The folder must exist, or a write through the link would fail for want of it and the test
  // would show nothing.
  std::filesystem::create_directories(run.dir.path("victim"));
  std::filesystem::create_directories(run.dir.path("out/in/t3"));
  // A link's target is read from the folder that holds the link: three steps up from out/in/t3 is
  // the run's directory, so q leads to victim.
  ASSERT_EQ(::symlink("../../../victim", run.dir.path("out/in/t3/q").c_str()), 0);
  // This link dangles, as victim/d.wsf does not exist. Opening it for writing in the usual way
  // would create that file, which the check on victim would show.
  ASSERT_EQ(::symlink("../../../victim/d.wsf", run.dir.path("out/in/t3/d.wsf").c_str()), 0);
  const CommandResult result = run.batch({"-o", "out", "-j", "2", "en.dic", "de.dic", "in"});
  EXPECT_EQ(result.status, 1);
  // Each file below the linked folder must get its own message, naming the link rather than the
  // file as the cause.
  for (const char* name : {"b.wsf", "c.wsf"}) {
    const std::string line = std::string("keyswap-batch: in/t3/q/") + name +
                             ": cannot create output 'out/in/t3/q/" + name +
                             "': 'out/in/t3/q' is a symbolic link, and nothing is written through "
                             "one\n";
    EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
  }
  EXPECT_NE(result.err.find("keyswap-batch: in/t3/d.wsf: cannot create output 'out/in/t3/d.wsf': "
                            "'out/in/t3/d.wsf' is a symbolic link"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(run.files_below("victim"), Files{});
  // Only a.wsf has no link on its way, so it alone is written, though the other three failed.
  // Names in the snapshot are relative to out, and so equal the input's name.
  EXPECT_EQ(run.files_below("out"), (Files{{"in/a.wsf", run.keyswap_output("in/a.wsf")}}));
}

TEST(BatchSafety, ARerunReplacesTheOutputsThereAsKeyswapDoes) {
  BatchRun run;
  run.file("in/a.wsf", generated_worksheet(VERSION_4, 30, 8));
  run.file("in/b.wsf", generated_worksheet(VERSION_16, 30, 9));
  // The old outputs have 5 labels and other seeds, so one left in place would not match the new
  // translation of 30.
  run.file("out/in/a.wsf", generated_worksheet(VERSION_4, 5, 10));
  run.file("out/in/b.wsf", generated_worksheet(VERSION_4, 5, 11));
  // An unusual mode, so that keeping it can be told from creating the file with default
  // permissions.
  ASSERT_EQ(::chmod(run.dir.path("out/in/a.wsf").c_str(), 0640), 0);
  // A second name keeps b's file: it is copied over, not replaced.
  ASSERT_EQ(::link(run.dir.path("out/in/b.wsf").c_str(), run.dir.path("b-link.wsf").c_str()), 0);
  const ino_t linked = stamp_of(run.dir.path("out/in/b.wsf")).inode;
  const CommandResult result = run.batch({"-o", "out", "-q", "en.dic", "de.dic", "in"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(run.read("out/in/a.wsf"), run.keyswap_output("in/a.wsf"));
  EXPECT_EQ(run.read("out/in/b.wsf"), run.keyswap_output("in/b.wsf"));
  // The second name shows the new bytes only if the batch wrote into the shared file; a rename
  // over out/in/b.wsf would have left b-link.wsf with the old ones.
  EXPECT_EQ(run.read("b-link.wsf"), run.read("out/in/b.wsf"));
  EXPECT_EQ(stamp_of(run.dir.path("out/in/b.wsf")).inode, linked);
  struct stat status {};
  ASSERT_EQ(::stat(run.dir.path("out/in/a.wsf").c_str(), &status), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  // Comparing the whole set also catches a temporary file left beside the outputs.
  EXPECT_EQ(entry_names(run.dir.path("out/in")), (std::set<std::string>{"a.wsf", "b.wsf"}));
}

TEST(BatchSafety, NoFolderIsLeftForFilesThatFailed) {
  BatchRun run;
  run.file("in/deep/er/a.wsf", generated_worksheet(VERSION_4, 400, 5));
  run.file("in/deep/b.wsf", generated_worksheet(VERSION_16, 400, 6));
  // Every output is larger than a file may be: its write fails once its
  // folders were made. (Standard error, captured in a file, stays below.)
  CommandOptions no_room;
  // In bytes, and applied to the batch's process only through these options.
  no_room.file_size_limit = 4096;
  const CommandResult result = run.batch({"-o", "out", "en.dic", "de.dic", "in"}, no_room);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(
      result.err.find("keyswap-batch: in/deep/b.wsf: cannot write output 'out/in/deep/b.wsf'"),
      std::string::npos)
      << result.err;
  // The batch made out, in, deep and er itself, so all of them must go again once they are empty.
  EXPECT_FALSE(std::filesystem::exists(run.dir.path("out")));
  // A folder that held something before stays.
  std::filesystem::create_directories(run.dir.path("out/keep"));
  EXPECT_EQ(run.batch({"-o", "out", "en.dic", "de.dic", "in"}, no_room).status, 1);
  // Here out was there before and stays, while the in folder made below it by this run is gone.
  EXPECT_EQ(entry_names(run.dir.path("out")), std::set<std::string>{"keep"});
}

TEST(BatchSafety, ALowOpenFileLimitCutsTheJobsAndFailsNoFile) {
  BatchRun run;
  Files expected;
  // Spreads 60 files over three folders, 20 in each: i = 7 gives in/f1/s7.wsf. Each has its own
  // seed, so that outputs swapped between jobs would show.
  for (int i = 0; i < 60; ++i) {
    const std::string name = "in/f" + std::to_string(i % 3) + "/s" + std::to_string(i) + ".wsf";
    run.file(name, generated_worksheet(VERSION_4, 20, static_cast<std::uint32_t>(i)));
    expected[name] = run.keyswap_output(name);
  }
  CommandOptions options;
  options.directory = run.dir.root;
  // The shell lowers the limit for itself and then becomes the batch by exec, so the test's own
  // limit stays. The first word after the script is "$0", here the batch's path, and the rest are
  // "$@".
  const CommandResult result =
      run_command("/bin/sh",
                  {"-c", "ulimit -n 20 && exec \"$0\" \"$@\"", KEYSWAP_BATCH_BINARY, "-o", "out",
                   "-j", "15", "en.dic", "de.dic", "in"},
                  options);
  EXPECT_EQ(result.status, 0) << result.err;
  // Matching from the start shows that the note on jobs comes first: 15 were asked for and 5 are
  // used.
  EXPECT_TRUE(
      result.err.starts_with("keyswap-batch: 5 jobs, as the open-file limit is 20\n"
                             "keyswap-batch: 60 translated, 0 passed over, 0 failed; "))
      << result.err;
  // Compares names and bytes of all 60 outputs, so a file missing, added or cut short fails here.
  EXPECT_EQ(run.files_below("out"), expected);
}

TEST(BatchSafety, ReportToStandardOutputAndShortHelp) {
  BatchRun run;
  run.file("a.wsf", generated_worksheet(VERSION_4, 10, 7));
  const CommandResult report = run.batch({"-n", "-q", "--report=-", "en.dic", "de.dic", "a.wsf"});
  EXPECT_EQ(report.status, 0) << report.err;
  // The header must be the very first output, so nothing else may be written to standard output
  // before it.
  EXPECT_TRUE(report.out.starts_with("path\tstatus\t")) << report.out;
  EXPECT_NE(report.out.find("\na.wsf\ttranslated\t"), std::string::npos) << report.out;
  // The "-" must mean standard output and not a file of that name.
  EXPECT_FALSE(file_exists(run.dir.path("-")));
  const CommandResult help = run.batch({"--help"});
  const CommandResult short_help = run.batch({"-h"});
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);
  // Without this, two empty help texts would pass the comparison above.
  EXPECT_NE(help.out.find("  -h, --help"), std::string::npos);
}

}  // namespace
}  // namespace keyswap::testing
