// An existing output that holds the other kind of file than the run writes
// is not replaced: names given in the wrong order must not cost a
// dictionary or a worksheet. Files that hold nothing to lose, devices and
// FIFOs are written as always.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

bool is_worksheet(const std::string& bytes) {
  return bytes.compare(0, 2, std::string(2, '\0')) == 0;
}

// Every order of the four names of `keyswap macros.wsf existing.wsf
// english.dic german.dic`, with the existing output a translation made
// before and a text file: a run whose input and output are worksheets and
// whose dictionaries are the two dictionaries completes and writes what a
// run into a new file writes; every other order ends with status 1 and
// leaves every file as it was.
TEST(ExistingOutput, EveryOrderOfTheFourNamesCompletesOrChangesNothing) {
  const std::string example = read_file(KEYSWAP_EXAMPLES_DIR "/macros.wsf");
  const std::string english = read_file(KEYSWAP_EXAMPLES_DIR "/english.dic");
  const std::string german = read_file(KEYSWAP_EXAMPLES_DIR "/german.dic");
  KeyswapRun earlier;
  earlier.file("macros.wsf", example);
  earlier.file("english.dic", english);
  earlier.file("german.dic", german);
  ASSERT_EQ(earlier.run({"macros.wsf", "old.wsf", "english.dic", "german.dic"}).status, 0);
  const std::string translation = earlier.read("old.wsf");
  const std::set<std::string> dictionaries = {"english.dic", "german.dic"};
  int completed = 0;
  for (const std::string& existing : {translation, std::string("a letter, kept as it is\r\n")}) {
    std::array<std::string, 4> names = {"english.dic", "existing.wsf", "german.dic", "macros.wsf"};
    do {
      const std::vector<std::string> args(names.begin(), names.end());
      std::string order;
      for (const std::string& name : args) order += name + " ";
      SCOPED_TRACE(order + (is_worksheet(existing) ? "(a worksheet)" : "(a text)"));
      KeyswapRun run;
      run.file("macros.wsf", example);
      run.file("english.dic", english);
      run.file("german.dic", german);
      run.file("existing.wsf", existing);
      auto before = run.files();
      const bool correct = is_worksheet(before[args[0]]) && is_worksheet(before[args[1]]) &&
                           dictionaries.count(args[2]) == 1 && dictionaries.count(args[3]) == 1;
      std::string expected;
      if (correct) {
        ASSERT_EQ(run.run({args[0], "fresh.wsf", args[2], args[3]}).status, 0);
        expected = run.read("fresh.wsf");
        ::unlink(run.dir.path("fresh.wsf").c_str());
      }
      const CommandResult result = run.run(args);
      if (correct) {
        ++completed;
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, BANNER);
        EXPECT_EQ(result.err, "");
        before[args[1]] = expected;
      } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      }
      EXPECT_EQ(run.files(), before);
    } while (std::next_permutation(names.begin(), names.end()));
  }
  // The old translation into the output and back, each way round.
  EXPECT_EQ(completed, 4);
}

TEST(ExistingOutput, TheOtherKindIsRefusedBeforeAnythingIsWritten) {
  const std::string sheet =
      version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1}") + end_record();
  struct Case {
    std::vector<std::string> args;
    std::string refused;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {{"sheet.wsf", "letter.txt", "en.dic", "de.dic"},
       "letter.txt",
       "exists and is not a worksheet"},
      {{"sheet.wsf", "one.byte", "en.dic", "de.dic"}, "one.byte", "exists and is not a worksheet"},
      {{"-letter.txt", "old.wsf", "en.dic", "de.dic"}, "old.wsf", "exists and is a worksheet"},
      {{"sheet.wsf"}, "sheet.lst", "exists and is a worksheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    KeyswapRun run;
    run.file("sheet.wsf", sheet);
    run.file("old.wsf", sheet);
    run.file("sheet.lst", sheet);
    run.file("letter.txt", "Dear reader, {copy} this.\r\n");
    run.file("one.byte", std::string(1, '\0'));
    run.file("en.dic", "{copy\r\n");
    run.file("de.dic", "{kopieren\r\n");
    const auto before = run.files();
    const CommandResult result = run.run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, BANNER + NO_FILE);
    EXPECT_EQ(result.err, "keyswap: " + c.refused + ": " + c.reason + "; not replaced\n");
    EXPECT_EQ(run.files(), before);
  }
}

TEST(ExistingOutput, EmptyFilesDevicesAndFifosAreWritten) {
  const std::string sheet =
      version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1}") + end_record();
  const std::string translated =
      version_record(VERSION_4) + label_record(LABEL_V4, "{kopieren A1}") + end_record();
  KeyswapRun run;
  run.file("sheet.wsf", sheet);
  run.file("letter.txt", "{copy} this\r\n");
  run.file("en.dic", "{copy\r\n");
  run.file("de.dic", "{kopieren\r\n");
  for (const char* empty : {"empty.wsf", "empty.txt"}) run.file(empty, "");
  EXPECT_EQ(run.run({"sheet.wsf", "empty.wsf", "en.dic", "de.dic"}).status, 0);
  EXPECT_EQ(run.read("empty.wsf"), translated);
  EXPECT_EQ(run.run({"-letter.txt", "empty.txt", "en.dic", "de.dic"}).status, 0);
  EXPECT_EQ(run.read("empty.txt"), "{kopieren} this\r\n");
  EXPECT_EQ(run.run({"sheet.wsf", "/dev/null", "en.dic", "de.dic"}).status, 0);
  // A FIFO is written as the run goes, to the reader at its other end.
  ASSERT_EQ(::mkfifo(run.dir.path("pipe").c_str(), 0600), 0);
  CommandOptions options;
  options.directory = run.dir.root;
  const std::string line = std::string("cat pipe > got & '") + KEYSWAP_BINARY +
                           "' -letter.txt pipe en.dic de.dic; status=$?; wait; exit $status";
  options.environment = {{"PATH", "/usr/bin:/bin"}};
  EXPECT_EQ(run_command("/bin/sh", {"-c", line}, options).status, 0);
  EXPECT_EQ(run.read("got"), "{kopieren} this\r\n");
}

}  // namespace
}  // namespace keyswap::testing
