// An output that is one of the files the run reads is refused whatever name
// reaches it: the same name, another spelling of the path, a hard link or a
// symbolic link. The run reports MSG_NO_FILE, ends with status 1 and leaves
// every file exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

const std::string SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1..B5}") + end_record();

// Every other name in the directory reaches one of the three inputs.
void add_aliases(const KeyswapRun& run) {
  run.file("in.wsf", SHEET);
  run.file("en.dic", "{copy\r\n");
  run.file("de.dic", "{kopieren\r\n");
  EXPECT_EQ(::mkdir(run.dir.path("sub").c_str(), 0755), 0);
  EXPECT_EQ(::link(run.dir.path("en.dic").c_str(), run.dir.path("hard-en.dic").c_str()), 0);
  EXPECT_EQ(::symlink("de.dic", run.dir.path("soft-de.dic").c_str()), 0);
  EXPECT_EQ(::symlink("../in.wsf", run.dir.path("sub/soft.wsf").c_str()), 0);
}

void expect_refused(const std::vector<std::string>& args, const KeyswapRun& run) {
  const auto before = run.files();
  CommandResult result = run.run(args);
  EXPECT_EQ(result.out, BANNER + NO_FILE) << ::testing::PrintToString(args);
  EXPECT_EQ(result.status, 1) << ::testing::PrintToString(args);
  EXPECT_EQ(run.files(), before) << ::testing::PrintToString(args);
}

TEST(SameFile, TranslationRefusesAnOutputThatItReads) {
  for (const std::string out : {"sub/../in.wsf", "sub/soft.wsf", "./en.dic", "hard-en.dic",
                                "soft-de.dic", "sub/../de.dic"}) {
    KeyswapRun run;
    add_aliases(run);
    expect_refused({"in.wsf", out, "en.dic", "de.dic"}, run);
  }
  // The dictionaries named through their aliases, the output by its name.
  KeyswapRun run;
  add_aliases(run);
  expect_refused({"in.wsf", "en.dic", "hard-en.dic", "soft-de.dic"}, run);
  expect_refused({"in.wsf", "de.dic", "./en.dic", "sub/../soft-de.dic"}, run);
}

TEST(SameFile, ListingRefusesAListingNameThatIsTheWorksheet) {
  struct Case {
    std::string worksheet;
    std::string link_target;  // what the listing name links to; empty: none
    bool hard = false;
  };
  // `keyswap report.lst` lists into report.lst itself; the other cases give
  // the listing name of report.wsf as a link to the worksheet.
  const std::vector<Case> cases = {
      {"report.lst", "", false},           {"./report.lst", "", false},
      {"sub/../report.lst", "", false},    {"report.wsf", "report.wsf", true},
      {"report.wsf", "report.wsf", false},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    add_aliases(run);
    run.file(c.worksheet == "report.wsf" ? "report.wsf" : "report.lst", SHEET);
    if (!c.link_target.empty()) {
      const std::string target = run.dir.path(c.link_target);
      const std::string name = run.dir.path("report.lst");
      ASSERT_EQ(c.hard ? ::link(target.c_str(), name.c_str())
                       : ::symlink(c.link_target.c_str(), name.c_str()),
                0);
    }
    expect_refused({c.worksheet}, run);
  }
}

}  // namespace
}  // namespace keyswap::testing
