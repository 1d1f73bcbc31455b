// keyswap-batch's failures: a file that fails is named with its reason and
// left as it was while the others go on; a command line or a set of files
// that cannot work is refused before any file is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_tool/batch_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// A user id other than the superuser's, so that a file's mode bits bind the batch when it runs as
// this user.
constexpr int NOBODY = 65534;

TEST(BatchFailures, OnlyTheFilesThatFailAreLeftOut) {
  BatchRun run;
  const std::string good = generated_worksheet(VERSION_4, 50, 1);
  run.file("in/a.wsf", good);
  // The first half still begins as a worksheet does, so the file is taken for one and fails when
  // its records run out. Without that beginning it would be passed over, as letter.txt is.
  run.file("in/cut.wsf", good.substr(0, good.size() / 2));
  run.file("in/letter.txt", "Dear all,\r\nplease copy this.\r\n");
  run.file("in/locked.wsf", good);
  // A folder whose name ends like a worksheet's must still be walked as a folder, and the file
  // inside it translated.
  run.file("in/x.wsf/inside.wsf", generated_worksheet(VERSION_16, 50, 2));
  run.file("in/z.wsf", good);
  ASSERT_EQ(::chmod(run.dir.path("in/locked.wsf").c_str(), 0), 0);
  // A symbolic link in a folder is not followed.
  ASSERT_EQ(::symlink("a.wsf", run.dir.path("in/link.wsf").c_str()), 0);
  // As the superuser reads any file, the batch then runs as a user that
  // may write the outputs but not read the locked file.
  CommandOptions options;
  if (::geteuid() == 0) {
    options.user = NOBODY;
    // The other user has to create both "out" and "r.tsv" directly in the run's root, which
    // therefore must be writable for everyone.
    ASSERT_EQ(::chmod(run.dir.root.c_str(), 0777), 0);
  }
  const CommandResult result =
      run.batch({"-o", "out", "-j", "2", "--report=r.tsv", "en.dic", "de.dic", "in"}, options);
  // Status 1 means that the batch ran but some file failed; a batch refused before it starts ends
  // with 2.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("keyswap-batch: in/cut.wsf: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("; the worksheet is cut short\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("keyswap-batch: in/locked.wsf: Permission denied\n"), std::string::npos)
      << result.err;
  // The three translated are a.wsf, x.wsf/inside.wsf and z.wsf; letter.txt and link.wsf are passed
  // over; cut.wsf and locked.wsf fail. The text stops at the semicolon because label counts and
  // the elapsed time follow.
  EXPECT_NE(result.err.find("keyswap-batch: 3 translated, 2 passed over, 2 failed; "),
            std::string::npos)
      << result.err;
  // Files passed over are named, with the reason.
  EXPECT_NE(result.err.find("keyswap-batch: in/letter.txt: passed over: not a worksheet (its first "
                            "two bytes are not NUL)\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("keyswap-batch: in/link.wsf: passed over: not a regular file"),
            std::string::npos)
      << result.err;
  // The failures come in the files' order, before the summary.
  EXPECT_LT(result.err.find("in/cut.wsf"), result.err.find("in/locked.wsf"));
  // The whole content of "out" is compared, so a partial or empty output left behind for cut.wsf
  // or locked.wsf would show here as an extra entry.
  EXPECT_EQ(run.files_below("out"),
            (Files{{"in/a.wsf", run.keyswap_output("in/a.wsf")},
                   {"in/x.wsf/inside.wsf", run.keyswap_output("in/x.wsf/inside.wsf")},
                   {"in/z.wsf", run.keyswap_output("in/z.wsf")}}));
  const std::string report = run.read("r.tsv");
  EXPECT_NE(report.find("\nin/letter.txt\tpassed-over\t"), std::string::npos) << report;
  EXPECT_NE(report.find("\nin/link.wsf\tpassed-over\t"), std::string::npos) << report;
  // The three zeros are the labels, the labels changed and the replacements: a file that could not
  // be opened adds nothing to the totals.
  EXPECT_NE(report.find("\nin/locked.wsf\tfailed\t0\t0\t0\t"), std::string::npos) << report;
}

// A file found in a folder is passed over when it does not look like a worksheet, but one named on
// the command line was asked for, so the same kind of file counts as failed here.
TEST(BatchFailures, NamedFilesAreTranslatedWhateverTheyHold) {
  BatchRun run;
  run.file("letter.txt", "not a worksheet\r\n");
  // A version record and an end record make a file that is complete in itself, so only its version
  // can be the reason it fails.
  run.file("old.wsf", version_record(VERSION_6) + end_record());
  const CommandResult result =
      run.batch({"-o", "out", "en.dic", "de.dic", "letter.txt", "old.wsf", "absent.wsf"});
  EXPECT_EQ(result.status, 1);
  // The messages must come in the order of the command line. Only the start is compared, since the
  // summary ends with a time that differs from run to run.
  EXPECT_TRUE(result.err.starts_with(
      "keyswap-batch: letter.txt: record at byte 0 runs past the end of the file; not a "
      "worksheet? text files are translated with keyswap -letter.txt ...\n"
      "keyswap-batch: old.wsf: is a version-6 worksheet, which cannot be translated\n"
      "keyswap-batch: absent.wsf: No such file or directory\n"
      "keyswap-batch: 0 translated, 0 passed over, 3 failed; 0 of 0 labels changed, 0 "
      "replacements; "))
      << result.err;
  // No folder is made for outputs that all failed.
  EXPECT_FALSE(std::filesystem::exists(run.dir.path("out")));
}

TEST(BatchFailures, UsageErrorsAreFoundBeforeAnyFileIsWritten) {
  // This hint follows the errors that come from the command line itself. The last two cases, where
  // a dictionary cannot be opened or is really a worksheet, end without it.
  const std::string try_help = "Try 'keyswap-batch --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // With -o a clash is two inputs with one output path, so link.wsf and in/a.wsf may stand
  // together although they are one file. With -i the file itself would be written twice, so there
  // the two clash by identity, however they are spelled. In the last -i clash in/x does not exist,
  // so in/x/../a.wsf leads to no file and the first pair found is link.wsf and in/a.wsf.
  const std::vector<Case> cases = {
      {{"en.dic", "de.dic", "in"},
       "keyswap-batch: one of -o DIR, -i and -n is needed\n" + try_help},
      {{"-i", "-n", "en.dic", "de.dic", "in"},
       "keyswap-batch: only one of -o, -i and -n may be given\n" + try_help},
      {{"-n", "-j", "0", "en.dic", "de.dic", "in"},
       "keyswap-batch: invalid number of jobs '0' (1 to 1024)\n" + try_help},
      {{"-n", "--progress=sometimes", "en.dic", "de.dic", "in"},
       "keyswap-batch: invalid argument 'sometimes' for '--progress' (auto, always or never)\n" +
           try_help},
      {{"-n", "en.dic", "de.dic"}, "keyswap-batch: no PATH to translate\n" + try_help},
      {{"-n", "--frobnicate", "en.dic", "de.dic", "in"},
       "keyswap-batch: unrecognized option '--frobnicate'\n" + try_help},
      {{"-o", "in/out", "en.dic", "de.dic", "in"},
       "keyswap-batch: the output folder 'in/out' lies inside the input folder 'in'\n" + try_help},
      {{"-o", "out", "en.dic", "de.dic", "in", "in/a.wsf"},
       "keyswap-batch: the inputs 'in/a.wsf' and 'in/a.wsf' would both go to 'out/in/a.wsf'\n" +
           try_help},
      {{"-o", ".", "en.dic", "de.dic", "in/a.wsf"},
       "keyswap-batch: the output './in/a.wsf' is the input 'in/a.wsf'\n" + try_help},
      {{"-o", "out", "en.dic", "de.dic", "in/a.wsf", "de.dic"},
       "keyswap-batch: the input 'de.dic' is the to dictionary\n" + try_help},
      {{"-n", "--report=./en.dic", "en.dic", "de.dic", "in"},
       "keyswap-batch: the report './en.dic' is the from dictionary\n" + try_help},
      {{"-n", "--report=link.wsf", "en.dic", "de.dic", "in"},
       "keyswap-batch: the report 'link.wsf' exists and is a worksheet; not replaced\n" + try_help},
      {{"-i", "en.dic", "de.dic", "Keyswap.ri"},
       "keyswap-batch: the input 'Keyswap.ri' is the message catalogue\n" + try_help},
      {{"-i", "en.dic", "de.dic", "in/a.wsf", "link.wsf"},
       "keyswap-batch: the inputs 'in/a.wsf' and 'link.wsf' are the same file\n" + try_help},
      // Of several clashes, the one the list meets first.
      {{"-o", "out", "en.dic", "de.dic", "link.wsf", "in/a.wsf", "./link.wsf", "in/./a.wsf"},
       "keyswap-batch: the inputs 'link.wsf' and './link.wsf' would both go to 'out/link.wsf'\n" +
           try_help},
      {{"-i", "en.dic", "de.dic", "link.wsf", "in/x/../a.wsf", "in/a.wsf", "./link.wsf"},
       "keyswap-batch: the inputs 'link.wsf' and 'in/a.wsf' are the same file\n" + try_help},
      {{"-n", "absent.dic", "de.dic", "in"},
       "keyswap-batch: cannot open from dictionary 'absent.dic': No such file or directory\n"},
      {{"-n", "en.dic", "in/a.wsf", "in"},
       "keyswap-batch: in/a.wsf: looks like a worksheet, not a dictionary\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Each case gets a folder of its own, so nothing an earlier case might have written can change
    // the result of a later one.
    BatchRun run;
    run.file("in/a.wsf", generated_worksheet(VERSION_4, 20, 5));
    // The link's target is read from the folder the link lies in, here the run's root, so link.wsf
    // is a second name for in/a.wsf.
    ASSERT_EQ(::symlink("in/a.wsf", run.dir.path("link.wsf").c_str()), 0);
    // Taken after the inputs are in place and compared once the command has ended, so any output,
    // report or changed input shows as a difference.
    const Files before = run.files_below("");
    const CommandResult result = run.batch(c.args);
    EXPECT_EQ(result.status, 2);
    // The full text is compared: a refused batch prints its one error, with the hint where it
    // applies, and no summary.
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(run.files_below(""), before);
  }
}

}  // namespace
}  // namespace keyswap::testing
