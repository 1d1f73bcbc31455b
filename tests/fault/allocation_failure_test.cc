// Allocation failure, end to end, on a build of the command whose n-th C++
// allocation fails (failing_allocator.cc). Each run is first made once to
// count its allocations; then it is repeated with each of them failing in
// turn. Every one must end cleanly with status 1 and one of the command's
// memory messages, or the catalogue's load-failure text when the catalogue
// itself could not be held; never with a signal and never with success.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

const std::string LOAD_FAILURE = "\nError Loading Resource Image. ZOPRAX.RI";
const std::string OUT_OF_MEMORY = BANNER + "Out of memory\n";
const std::string ENTRY_FAILURE = BANNER + "Memory allocation failure.\n";

const std::string FROM = "{copy\r\n{let\r\n{goto}\r\ntotal\r\n";
const std::string TO = "{kopieren\r\n{lass\r\n{gehezu}\r\nSumme\r\n";
const std::string SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "'{copy A1..B5}{let C1,3}") +
    record_bytes(14, std::string(13, '\x01')) + label_record(LABEL_V4, "Total \xE9") + end_record();
const std::string TEXT = "{goto}B7~{copy A1..B5}\r\ntotal\r\n";

void prepare(const KeyswapRun& run) {
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  run.file("in.wsf", SHEET);
  run.file("in.txt", TEXT);
}

// A run without failures: what it leaves, and how many allocations it makes
// (from the count the allocator reports).
struct NormalRun {
  unsigned long allocations = 0;
  std::map<std::string, std::string> files;
};

NormalRun normal_run(const std::vector<std::string>& args) {
  KeyswapRun run;
  prepare(run);
  run.environment.insert_or_assign("KEYSWAP_FAIL_ALLOCATION", std::string(1, '0'));
  CommandResult result = run.run(args);
  EXPECT_EQ(result.status, 0) << ::testing::PrintToString(args);
  EXPECT_EQ(result.out, BANNER) << ::testing::PrintToString(args);
  NormalRun normal;
  normal.files = run.files();
  const std::string::size_type at = result.err.rfind("allocations: ");
  if (at != std::string::npos)
    normal.allocations = std::strtoul(result.err.c_str() + at + 13, nullptr, 10);
  return normal;
}

TEST(AllocationFailure, EveryAllocationThatFailsEndsTheRunCleanly) {
  const std::vector<std::vector<std::string>> runs = {
      {"-in.txt", "out.txt", "en.dic", "de.dic"},
      {"in.wsf", "out.wsf", "en.dic", "de.dic"},
      {"in.wsf"},
  };
  std::set<std::string> messages;
  for (const auto& args : runs) {
    const NormalRun normal = normal_run(args);
    ASSERT_GT(normal.allocations, 0u) << ::testing::PrintToString(args);
    for (unsigned long n = 1; n <= normal.allocations; ++n) {
      KeyswapRun run;
      prepare(run);
      run.environment["KEYSWAP_FAIL_ALLOCATION"] = std::to_string(n);
      const auto inputs = run.files();
      CommandResult result = run.run(args);
      const std::string where = ::testing::PrintToString(args) + " allocation " +
                                std::to_string(n) + " of " + std::to_string(normal.allocations);
      EXPECT_EQ(result.signal, 0) << where;
      // The standard library copes with some failures itself (a stable
      // sort without its scratch buffer sorts in place); such a run must
      // then be complete and exactly right.
      if (result.status == 0 && result.out == BANNER) {
        EXPECT_EQ(run.files(), normal.files) << where;
        continue;
      }
      EXPECT_EQ(result.status, 1) << where;
      EXPECT_TRUE(result.out == LOAD_FAILURE || result.out == OUT_OF_MEMORY ||
                  result.out == ENTRY_FAILURE)
          << where << ": " << ::testing::PrintToString(result.out);
      messages.insert(result.out);
      // Inputs are never touched, whatever the run had done before.
      auto left = run.files();
      for (const auto& [name, content] : inputs) EXPECT_EQ(left[name], content) << where;
    }
  }
  // Each kind of allocation site was reached: the catalogue, the dictionary
  // and the run's own buffers.
  EXPECT_EQ(messages, (std::set<std::string>{LOAD_FAILURE, OUT_OF_MEMORY, ENTRY_FAILURE}));
}

}  // namespace
}  // namespace keyswap::testing
