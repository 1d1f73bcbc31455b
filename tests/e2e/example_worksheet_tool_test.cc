// The generator of the bundled example worksheet, a tool of the source tree:
// it answers --help without writing a file, and is not among the programs
// in the build's bin/.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace keyswap::testing {
namespace {

const std::string USAGE = "usage: make_example_worksheet OUTPUT\n";

TEST(ExampleWorksheetTool, AnswersHelpAndRefusesOptionsWritingNoFile) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::string help =
      USAGE +
      "Writes the worksheet keyswap bundles as its example (examples/macros.wsf) to OUTPUT.\n";
  const std::vector<Case> cases = {
      {{"--help"}, 0, help, ""},          {{"-h"}, 0, help, ""},
      {{"--output"}, 2, "", USAGE},       {{}, 2, "", USAGE},
      {{"a.wsf", "b.wsf"}, 2, "", USAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args.front());
    TempDir dir;
    CommandOptions options;
    options.directory = dir.root;
    const CommandResult result = run_command(MAKE_EXAMPLE_WORKSHEET, c.args, options);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(entry_names(dir.root).empty());
  }
  // After "--", a name that starts with "-" is a file like any other.
  TempDir dir;
  CommandOptions options;
  options.directory = dir.root;
  EXPECT_EQ(run_command(MAKE_EXAMPLE_WORKSHEET, {"--", "--help"}, options).status, 0);
  EXPECT_EQ(read_file(dir.path("--help")), read_file(KEYSWAP_EXAMPLES_DIR "/macros.wsf"));
}

TEST(ExampleWorksheetTool, TheBuildsBinHoldsOnlyThePrograms) {
  std::set<std::string> programs;
  for (const auto& entry : std::filesystem::directory_iterator(KEYSWAP_BUILD_BIN_DIR)) {
    programs.insert(entry.path().filename().string());
  }
  EXPECT_EQ(programs, (std::set<std::string>{"keyswap", "keyswap-batch", "keyswap-catalogue",
                                             "keyswap-dict"}));
}

}  // namespace
}  // namespace keyswap::testing
