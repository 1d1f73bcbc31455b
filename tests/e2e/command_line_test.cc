// Start-up and the choice of run, end to end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/catalogue_bytes.h"
#include "support/files.h"

namespace keyswap::testing {
namespace {

const std::string LOAD_FAILURE = "\nError Loading Resource Image. ZOPRAX.RI";
const std::string USAGE = "\nKEYSWAP <in file> <out file> <from dict> <to dict>";

TEST(CommandLine, ArgumentCounts) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  const std::vector<Case> cases = {
      {{}, BANNER + USAGE, 0},
      {{"a", "b"}, BANNER + BAD_ARGS, 1},
      {{"a", "b", "c"}, BANNER + BAD_ARGS, 1},
      {{"-a", "b", "c", "d", "e"}, BANNER + BAD_ARGS, 1},
      {{"a", "b", "c", "d", "e", "f", "g"}, BANNER + BAD_ARGS, 1},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(run.files().empty());
  }
}

TEST(CommandLine, CatalogueThatCannotBeLoadedIsTheOnlyOutput) {
  for (const std::string& catalogue :
       {std::string("missing"), std::string("\x9C\xAD\x02\x00", 4), std::string("\x9C\xAD", 2)}) {
    KeyswapRun run;
    if (catalogue == "missing") {
      std::remove(run.dir.path("Keyswap.ri").c_str());
    } else {
      run.file("Keyswap.ri", catalogue);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-in", "out", "f", "t"}}) {
      CommandResult result = run.run(args);
      EXPECT_EQ(result.out, LOAD_FAILURE);
      EXPECT_EQ(result.status, 1);
    }
    EXPECT_TRUE(run.files().empty());
  }
}

TEST(CommandLine, CatalogueFoundAlongPath) {
  KeyswapRun run;
  TempDir elsewhere;
  std::rename(run.dir.path("Keyswap.ri").c_str(), elsewhere.path("Keyswap.ri").c_str());
  run.environment["PATH"] = "/nonexistent;also-not-there:" + elsewhere.root;
  CommandResult result = run.run({});
  EXPECT_EQ(result.out, BANNER + USAGE);
  EXPECT_EQ(result.status, 0);
}

TEST(CommandLine, LoneTextArgument) {
  KeyswapRun run;
  CommandResult missing = run.run({"-absent.txt"});
  EXPECT_EQ(missing.out, BANNER + NO_INPUT);
  EXPECT_EQ(missing.status, 1);

  run.file("in.txt", "text");
  CommandResult present = run.run({"-in.txt"});
  EXPECT_EQ(present.out, BANNER + BAD_ARGS);
  EXPECT_EQ(present.status, 1);
  EXPECT_EQ(run.files(), (std::map<std::string, std::string>{{"in.txt", "text"}}));
}

TEST(CommandLine, AbsentMessagesAreWrittenAsEmptyTexts) {
  // A catalogue may lack any group; such a message is an empty text, and the
  // run goes on exactly as with a complete catalogue: the line end before a
  // message is still written and the exit status is unchanged.
  struct Case {
    std::string catalogue;
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string err;  // what standard error says, which no catalogue text changes
  };
  const std::string no_groups("\x9C\xAD\x01\x00\x01\x00\x01\x00\x00\x00", 10);
  const std::vector<Case> cases = {
      {no_groups, {}, USAGE, 0, ""},
      {no_groups, {"a", "b"}, "\n", 1, ""},
      {catalogue_bytes({{0x0302, "BAD-ARGS"}}), {}, USAGE, 0, ""},
      {catalogue_bytes({{0x0302, "BAD-ARGS"}}), {"a", "b"}, BAD_ARGS, 1, ""},
      {catalogue_bytes({{0x0200, "BANNER"}}), {"a", "b"}, BANNER + "\n", 1, ""},
      {catalogue_bytes({{0x0200, "BANNER"}}),
       {"-absent", "o", "f", "t"},
       BANNER + "\n",
       1,
       "keyswap: absent: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    run.file("Keyswap.ri", c.catalogue);
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.err, c.err) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace keyswap::testing
