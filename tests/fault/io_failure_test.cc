// Reads, writes and opens that fail, end to end: a full device as an output
// and a directory as an input end the run with their message and status 1,
// never with success and never with a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

const std::string FROM = "{copy\r\n{let\r\n";
const std::string TO = "{kopieren\r\n{lass\r\n";
const std::string READ_ERROR = BANNER + "File Read Error\n";
const std::string WRITE_ERROR = BANNER + "File write Error\n";

const std::string SMALL_SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1..B5}") + end_record();

// More than any stream buffer holds, in records and labels alike, so that a
// write fails in the middle of the walk and not only when the file is closed.
std::string large_sheet() {
  std::string sheet = version_record(VERSION_4);
  for (int i = 0; i < 400; ++i) {
    sheet += record_bytes(14, std::string(1200, 'n'));
    sheet += label_record(LABEL_V4, "{let A" + std::to_string(i) + "} " + std::string(400, 'x'));
  }
  return sheet + end_record();
}

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::string out;
};

void run_cases(const std::vector<Case>& cases) {
  const std::string large = large_sheet();
  for (const Case& c : cases) {
    KeyswapRun run;
    run.file("en.dic", FROM);
    run.file("de.dic", TO);
    run.file("small.wsf", SMALL_SHEET);
    run.file("large.wsf", large);
    run.file("large.txt", std::string(3 << 20, 'z') + " {copy}\n");
    ASSERT_EQ(::mkdir(run.dir.path("subdir").c_str(), 0755), 0);
    // The listing of small.wsf and of large.wsf goes to the full device.
    ASSERT_EQ(::symlink("/dev/full", run.dir.path("small.lst").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/full", run.dir.path("large.lst").c_str()), 0);
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.signal, 0) << c.name;
    EXPECT_EQ(run.read("small.wsf"), SMALL_SHEET) << c.name;
    EXPECT_EQ(run.read("en.dic"), FROM) << c.name;
    EXPECT_FALSE(file_exists(run.dir.path("out.wsf"))) << c.name;
  }
}

TEST(WriteFailure, FullDeviceEndsTheRunWithAWriteError) {
  run_cases({
      {"text output, on close", {"-en.dic", "/dev/full", "en.dic", "de.dic"}, WRITE_ERROR},
      {"text output, mid-stream", {"-large.txt", "/dev/full", "en.dic", "de.dic"}, WRITE_ERROR},
      {"translated worksheet, on close",
       {"small.wsf", "/dev/full", "en.dic", "de.dic"},
       WRITE_ERROR},
      {"translated worksheet, mid-walk",
       {"large.wsf", "/dev/full", "en.dic", "de.dic"},
       WRITE_ERROR},
      {"listing, on close", {"small.wsf"}, WRITE_ERROR},
      {"listing, mid-walk", {"large.wsf"}, WRITE_ERROR},
  });
}

TEST(OpenFailure, DirectoryAsAnInputCannotBeOpened) {
  // A directory opens for reading on Linux and fails only on its first
  // read; it is refused as a file that cannot be opened, before anything
  // is created.
  run_cases({
      {"worksheet to translate", {"subdir", "out.wsf", "en.dic", "de.dic"}, BANNER + NO_INPUT},
      {"from dictionary", {"small.wsf", "out.wsf", "subdir", "de.dic"}, BANNER + NO_FILE},
      {"to dictionary", {"small.wsf", "out.wsf", "en.dic", "subdir"}, BANNER + NO_FILE},
      {"worksheet to list", {"subdir"}, BANNER + NO_INPUT},
  });
}

}  // namespace
}  // namespace keyswap::testing
