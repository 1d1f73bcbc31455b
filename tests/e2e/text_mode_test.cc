// The text mode, end to end: standard output, exit status and every file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"

namespace keyswap::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Line n of FROM is replaced by line n of TO, so the two lists must keep the same order and
// length. The brace entries leave out the closing brace, which lets {copy match in {copy A1..B5}
// whatever arguments follow.
const std::string FROM = "{copy\r\n{let\r\nif\r\ngo to\r\n";
const std::string TO = "{kopieren\r\n{lass\r\nwenn\r\ngehe zu\r\n";

void add_dictionaries(const KeyswapRun& run) {
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
}

TEST(TextMode, TranslatesAByteForByteCopy) {
  struct Case {
    std::string input;
    std::string output;
  };
  // The x's fill offsets 0 to 509 and the space takes 510, so {COPY starts at 511 and runs across
  // offset 512. The keyword must be found there too, in upper case.
  std::string long_line = std::string(510, 'x') + " {COPY A1} " + std::string(600, 'y') + " if\n";
  // The NUL case passes its lengths because a string built from the bare literal would stop at the
  // first NUL: 8 bytes go in, and three words two letters longer make 14 come out. Other cases pin
  // that a keyword must stand as a word of its own, as in elif and iffy, and that a last line
  // without a line end gets none.
  const std::vector<Case> cases = {
      {"{copy A1..B5}{let C1,3}\r\nIF x go to y\r\nlast line",
       "{kopieren A1..B5}{lass C1,3}\r\nwenn x gehe zu y\r\nlast line"},
      {"", ""},
      {"no keywords\n\n\r\n", "no keywords\n\n\r\n"},
      {std::string("if\0if\nif", 8), std::string("wenn\0wenn\nwenn", 14)},
      {long_line, std::string(510, 'x') + " {kopieren A1} " + std::string(600, 'y') + " wenn\n"},
      {"elif if iffy\n", "elif wenn iffy\n"},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    add_dictionaries(run);
    run.file("in.txt", c.input);
    CommandResult result = run.run({"-in.txt", "out.txt", "en.dic", "de.dic"});
    EXPECT_EQ(result.out, BANNER);
    EXPECT_EQ(result.status, 0);
    // The whole folder is compared, so a stray file or a changed input fails the case too. files()
    // leaves out Keyswap.ri, the catalogue in the same folder.
    EXPECT_EQ(run.files(),
              (Files{{"in.txt", c.input}, {"out.txt", c.output}, {"en.dic", FROM}, {"de.dic", TO}}))
        << ::testing::PrintToString(c.input);
  }
}

TEST(TextMode, LargeInputTranslatesAcrossReadBlocks) {
  KeyswapRun run;
  add_dictionaries(run);
  std::string input;
  std::string expected;
  for (int i = 0; i < 120000; ++i) {
    input +=
        "line {copy A1} and go to " + std::to_string(i) + (i % 7 == 0 ? " if" : " ifs") + "\r\n";
    expected += "line {kopieren A1} and gehe zu " + std::to_string(i) +
                (i % 7 == 0 ? " wenn" : " ifs") + "\r\n";
  }
  run.file("in.txt", input);
  CommandResult result = run.run({"-in.txt", "out.txt", "en.dic", "de.dic"});
  EXPECT_EQ(result.status, 0);
  // EXPECT_TRUE reports a mismatch as false, where EXPECT_EQ would print both strings, megabytes
  // long.
  EXPECT_TRUE(run.read("out.txt") == expected);
}

TEST(TextMode, FilesThatCannotBeOpened) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // A bare dash leaves an empty input name, which fails like an absent file. An input that fails
  // gives NO_INPUT; an output or dictionary that fails gives NO_FILE.
  const std::vector<Case> cases = {
      {{"-", "out.txt", "en.dic", "de.dic"}, BANNER + NO_INPUT},
      {{"-absent.txt", "out.txt", "en.dic", "de.dic"}, BANNER + NO_INPUT},
      {{"-in.txt", "no/such/dir/out.txt", "en.dic", "de.dic"}, BANNER + NO_FILE},
      {{"-in.txt", "out.txt", "absent.dic", "de.dic"}, BANNER + NO_FILE},
      {{"-in.txt", "out.txt", "en.dic", "absent.dic"}, BANNER + NO_FILE},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    add_dictionaries(run);
    run.file("in.txt", "if");
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, 1) << ::testing::PrintToString(c.args);
    // Nothing is created, not even an empty output.
    const Files expected = {{"in.txt", "if"}, {"en.dic", FROM}, {"de.dic", TO}};
    EXPECT_EQ(run.files(), expected) << ::testing::PrintToString(c.args);
  }
}

TEST(TextMode, RefusesAnOutputThatIsOneOfItsInputs) {
  // The links and ./in.txt reach the input under another name, so comparing names as text would
  // not catch them.
  for (std::string out : {"in.txt", "./in.txt", "hard.txt", "soft.txt", "en.dic", "de.dic"}) {
    KeyswapRun run;
    add_dictionaries(run);
    run.file("in.txt", "if");
    ASSERT_EQ(::link(run.dir.path("in.txt").c_str(), run.dir.path("hard.txt").c_str()), 0);
    ASSERT_EQ(::symlink("in.txt", run.dir.path("soft.txt").c_str()), 0);
    // Taken after the links are made, so that they belong to the state the refused run must leave.
    Files before = run.files();
    CommandResult result = run.run({"-in.txt", out, "en.dic", "de.dic"});
    EXPECT_EQ(result.out, BANNER + NO_FILE) << out;
    EXPECT_EQ(result.status, 1) << out;
    EXPECT_EQ(run.files(), before) << out;
  }
}

// Opening /dev/full succeeds and writing to it fails, so that case gets past the opens and ends
// with the write message, even for the four bytes of wenn.
TEST(TextMode, ReadAndWriteFailuresEndTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      // A directory is a file that cannot be opened.
      {{"-subdir", "out.txt", "en.dic", "de.dic"}, BANNER + NO_INPUT},
      {{"-in.txt", "out.txt", "subdir", "de.dic"}, BANNER + NO_FILE},
      {{"-in.txt", "out.txt", "en.dic", "subdir"}, BANNER + NO_FILE},
      {{"-in.txt", "/dev/full", "en.dic", "de.dic"}, BANNER + "File write Error\n"},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    add_dictionaries(run);
    run.file("in.txt", "if");
    ::mkdir(run.dir.path("subdir").c_str(), 0755);
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, 1) << ::testing::PrintToString(c.args);
  }
}

TEST(TextMode, DictionaryLineEndsAtItsFirstNul) {
  // Keywords and replacements are NUL-terminated texts: the bytes of a
  // dictionary line from its first NUL on are not part of the entry, and a
  // line that begins with a NUL is an empty line.
  struct Case {
    std::string from;
    std::string to;
    std::string input;
    std::string output;
  };
  // In the third case the replacement is empty, and the keyword goes out in the dictionary's own
  // spelling: ab becomes Ab. In the fourth the empty first line still uses up X, so if keeps its
  // partner wenn.
  const std::vector<Case> cases = {
      {std::string("ab\0cd\n", 6), "ZZ\n", "ab x", "ZZ x"},
      {"ab\n", std::string("Z\0Q\n", 4), "ab x", "Z x"},
      {"Ab\n", std::string("\0Q\n", 3), "ab x", "Ab x"},
      {std::string("\0ab\nif\n", 7), "X\nwenn\n", "ab if", "ab wenn"},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    run.file("f.dic", c.from);
    run.file("t.dic", c.to);
    run.file("in.txt", c.input);
    CommandResult result = run.run({"-in.txt", "out.txt", "f.dic", "t.dic"});
    EXPECT_EQ(result.out, BANNER);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.read("out.txt"), c.output)
        << ::testing::PrintToString(c.from) << " / " << ::testing::PrintToString(c.to);
  }
}

}  // namespace
}  // namespace keyswap::testing
