// File names whose bytes a terminal acts on (a window title set, the screen
// cleared, a CSI byte, a line end) reach standard error quoted as the shell
// reads them back, through keyswap and keyswap-batch alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// Places one file name full of control bytes wherever a message has to name a file, runs the
// programs and compares standard error with the exact expected text. HOSTILE is the name on disk
// and QUOTED its expected spelling, which other expectations extend with a suffix. SHEET is a
// complete worksheet and CUT a damaged one that provokes an error. Each message then goes through
// a separate byte check, which does not depend on the expected strings being right.
const std::string HOSTILE = "\033]0;title\a\033[2J\x9B\nz.wsf";
// Control bytes stand in $'...' pieces and the rest in plain quotes. The byte 0x9B appears in
// octal as \233, since 2*64 + 3*8 + 3 = 155.
const std::string QUOTED = "''$'\\033'']0;title'$'\\a\\033''[2J'$'\\233\\n''z.wsf'";
const std::string SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1}") + end_record();
// Without its last two bytes the file ends inside a record, the one the messages place at byte 25.
// That offset depends on the records SHEET puts before it.
const std::string CUT = SHEET.substr(0, SHEET.size() - 2);

// Standard error holds whole lines of printable ASCII and nothing else.
void expect_only_printable_lines(const std::string& err) {
  // Checked first because back() is undefined on an empty string. A failure here leaves only this
  // helper; the calling test goes on.
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back(), '\n');
  for (const char c : err) {
    // Where char is signed, 0x9B would be -101; the cast makes it 155 in the test and in the
    // failure message.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F))
        << "byte " << int{byte} << " in " << err;
  }
}

struct NameCase {
  const char* what;
  std::vector<std::string> args;
  std::string err;
};

TEST(HostileNames, KeyswapQuotesThemOnStandardError) {
  KeyswapRun run;
  run.file("en.dic", "{copy\r\n");
  run.file("de.dic", "{kopieren\r\n");
  run.file("sheet.wsf", SHEET);
  // Serves two cases: as an input it is cut short, and as an existing output it still counts as a
  // worksheet. The cases share this directory, so none before the third may replace it.
  run.file(HOSTILE, CUT);
  run.file("linked.wsf", SHEET);
  // The second link to linked.wsf is what makes the run write this output in place and say so.
  ASSERT_EQ(::link(run.dir.path("linked.wsf").c_str(), run.dir.path(HOSTILE + ".out").c_str()), 0);
  run.environment["TMPDIR"] = run.dir.root;
  // QUOTED ends in a plain quoted piece, so dropping its closing quote lets a suffix join that
  // piece: 'z.wsf' becomes 'z.wsf.out'.
  const std::string quoted_out = QUOTED.substr(0, QUOTED.size() - 1) + ".out'";
  const std::vector<NameCase> cases = {
      {"cut input",
       {HOSTILE, "out.wsf", "en.dic", "de.dic"},
       "keyswap: cannot read worksheet " + QUOTED +
           ": record at byte 25 runs past the end of the file; the worksheet is cut short\n"},
      {"missing dictionary",
       {"sheet.wsf", "out.wsf", HOSTILE + ".dic", "de.dic"},
       "keyswap: cannot open from dictionary " + QUOTED.substr(0, QUOTED.size() - 1) +
           ".dic': No such file or directory\n"},
      {"output of another kind",
       {"-en.dic", HOSTILE, "en.dic", "de.dic"},
       "keyswap: " + QUOTED + ": exists and is a worksheet; not replaced\n"},
      {"output written in place",
       {"sheet.wsf", HOSTILE + ".out", "en.dic", "de.dic"},
       "keyswap: " + quoted_out + ": written in place, as it has more than one hard link\n"},
      {"lone text argument",
       {"-" + HOSTILE},
       "keyswap: " + QUOTED +
           ": a text file is translated with keyswap -$'\\033']0;title$'\\a\\033'"
           "[2J$'\\233\\n'z.wsf OUTPUT FROM-DICT TO-DICT (see keyswap --help)\n"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = run.run(c.args);
    EXPECT_EQ(result.err, c.err);
    expect_only_printable_lines(result.err);
  }
}

TEST(HostileNames, KeyswapBatchQuotesThemOnStandardError) {
  KeyswapRun run;
  run.file("en.dic", "{copy\r\n");
  run.file("de.dic", "{kopieren\r\n");
  ::mkdir(run.dir.path("in").c_str(), 0755);
  // Only the folder is passed to the program, so the name comes from reading the directory. Its
  // prefix in/ takes the place of the empty quotes at the start of QUOTED.
  run.file("in/" + HOSTILE, CUT);
  CommandOptions options;
  options.directory = run.dir.root;
  const CommandResult result =
      run_command(KEYSWAP_BATCH_BINARY, {"-q", "-o", "out", "en.dic", "de.dic", "in"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "keyswap-batch: 'in/'$'\\033'']0;title'$'\\a\\033''[2J'$'\\233\\n''z.wsf': "
            "record at byte 25 runs past the end of the file; the worksheet is cut "
            "short\n");
  expect_only_printable_lines(result.err);

  // A conflict found before any file is written names it the same way.
  run.file(HOSTILE + ".dic", "{copy\r\n");
  const CommandResult refused = run_command(
      KEYSWAP_BATCH_BINARY, {"-o", "out", HOSTILE + ".dic", "de.dic", HOSTILE + ".dic"}, options);
  // Status 2 marks a refusal before any work, unlike the 1 above for a file that failed. Only the
  // start of the text is compared, so the byte check below covers whatever follows.
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(refused.err.starts_with("keyswap-batch: the input " +
                                      QUOTED.substr(0, QUOTED.size() - 1) +
                                      ".dic' is the from dictionary\n"))
      << refused.err;
  expect_only_printable_lines(refused.err);
}

}  // namespace
}  // namespace keyswap::testing
