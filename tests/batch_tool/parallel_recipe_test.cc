// The README's recipe for a batch larger than one machine: the list of
// files split into chunks by GNU parallel, each chunk a keyswap-batch run
// reading its names on standard input (here every "host" is this one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "batch_tool/batch_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

bool parallel_installed() { return std::system("command -v parallel >/dev/null 2>&1") == 0; }

TEST(ParallelRecipe, ChunksOnSeveralHostsGiveTheBytesKeyswapWrites) {
  if (!parallel_installed()) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "GNU parallel is not installed";
    GTEST_SKIP() << "GNU parallel is not installed: apt-get install parallel to check the "
                    "recipe";
  }
  BatchRun run;
  Files expected;
  for (int i = 0; i < 23; ++i) {
    const std::string name = "sheets/" + std::to_string(i % 4) + "/s" + std::to_string(i) + ".wsf";
    run.file(name, generated_worksheet(i % 2 == 0 ? VERSION_4 : VERSION_16, 40,
                                       static_cast<std::uint32_t>(i)));
    expected[name] = run.keyswap_output(name);
  }
  const std::string batch = KEYSWAP_BATCH_BINARY;
  const std::string recipe =
      "cd '" + run.dir.root +
      "' && find sheets -type f -print0 | parallel -0 --pipe --recend '\\0' -N 5 -S : --wd . '" +
      batch + "' -0 -q -o out en.dic de.dic - 2>err.txt";
  EXPECT_EQ(std::system(recipe.c_str()), 0) << run.read("err.txt");
  EXPECT_EQ(run.files_below("out"), expected);
}

}  // namespace
}  // namespace keyswap::testing
