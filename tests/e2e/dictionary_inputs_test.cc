// The dictionaries a run reads: a worksheet named where a dictionary
// belongs is refused before anything is written, and the to dictionary is
// read no further than the from dictionary needs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

const std::string SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1..B5}") + end_record();

TEST(DictionaryInput, AWorksheetAsADictionaryIsRefused) {
  // `keyswap *.wsf` in a folder of four worksheets names the second as the
  // output and the last two as dictionaries.
  struct Case {
    std::vector<std::string> args;
    std::string subject;
  };
  const std::vector<Case> cases = {
      {{"a.wsf", "b.wsf", "c.wsf", "d.wsf"}, "c.wsf"},
      {{"a.wsf", "b.wsf", "en.dic", "d.wsf"}, "d.wsf"},
      {{"-letter.txt", "b.wsf", "en.dic", "nuls.dic"}, "nuls.dic"},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    for (const char* name : {"a.wsf", "b.wsf", "c.wsf", "d.wsf"}) run.file(name, SHEET);
    run.file("en.dic", "{copy\r\n");
    run.file("letter.txt", "{copy}\r\n");
    run.file("nuls.dic", std::string("\0\0{kopieren\r\n", 13));
    const auto before = run.files();
    const CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, BANNER + NO_FILE) << c.subject;
    EXPECT_EQ(result.status, 1) << c.subject;
    EXPECT_EQ(result.err, "keyswap: " + c.subject + ": looks like a worksheet, not a dictionary\n");
    EXPECT_EQ(run.files(), before) << c.subject;
  }
}

TEST(DictionaryInput, AOneNulStartIsStillADictionary) {
  // Only two NUL bytes mark a worksheet; a line that starts with one NUL is
  // an empty line.
  KeyswapRun run;
  run.file("in.txt", "ab if");
  run.file("f.dic", std::string("\0ab\nif\n", 7));
  run.file("t.dic", "X\nwenn\n");
  const CommandResult result = run.run({"-in.txt", "out.txt", "f.dic", "t.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(run.read("out.txt"), "ab wenn");
}

TEST(DictionaryInput, ToDictionaryIsReadOnlyAsFarAsNeeded) {
  // The to dictionary is a pipe whose writer stays open after the one line
  // the from dictionary needs: the run must not wait for more.
  KeyswapRun run;
  run.file("in.txt", "{copy} x\n");
  run.file("en.dic", "{copy\r\n");
  ASSERT_EQ(::mkfifo(run.dir.path("de.pipe").c_str(), 0600), 0);
  StartedCommand command = run.start({"-in.txt", "out.txt", "en.dic", "de.pipe"});
  int writer = -1;
  for (int waited = 0; writer < 0 && waited < 10000; ++waited) {
    writer = ::open(run.dir.path("de.pipe").c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(writer, 0);
  const std::string line = "{kopieren\r\n";
  EXPECT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  const bool ended = ends_within(command, 20000);
  ::close(writer);
  const CommandResult result = finish_command(command);
  EXPECT_TRUE(ended) << "the run waited for the pipe to close";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(run.read("out.txt"), "{kopieren} x\n");
}

}  // namespace
}  // namespace keyswap::testing
