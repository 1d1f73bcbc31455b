// Where keyswap-batch puts each output, and what its lines say.
#include "batch_tool/batch_files.h"

#include <gtest/gtest.h>

#include "batch_tool/batch_report.h"

namespace keyswap {
namespace {

// The path is cut into its parts before it is joined to the folder. Empty parts and "." vanish,
// and ".." takes back the part before it or, with none left, is dropped. So "in/../../x/a.wsf"
// loses "in" to the first ".." and nothing to the second, and ends as "out/x/a.wsf".
TEST(BatchFiles, AnOutputLiesUnderItsFolderWhateverThePathGiven) {
  struct Case {
    const char* folder;
    const char* path;
    const char* under;
  };
  const Case cases[] = {
      {"out", "a.wsf", "out/a.wsf"},
      {"out/", "in/sub/a.wsf", "out/in/sub/a.wsf"},
      {"out", "/srv/sheets/a.wsf", "out/srv/sheets/a.wsf"},
      {"out", "./in//./a.wsf", "out/in/a.wsf"},
      {"out", "../../in/a.wsf", "out/in/a.wsf"},
      {"out", "in/../../x/a.wsf", "out/x/a.wsf"},
      {"/abs", "a", "/abs/a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_under_folder(c.folder, c.path), c.under) << c.folder << " " << c.path;
  }
}

TEST(BatchReport, ProgressAndSummarySayWhatIsDone) {
  EXPECT_EQ(progress_text(0, 10, 0, 1000, 0), "0/10 files");
  // 2 MB in 2 seconds is 1.0 MB/s, and the 4 MB left at that rate take 4 seconds. With no bytes
  // done, as in the call above, there is no rate to work from and only the file count is shown.
  EXPECT_EQ(progress_text(5, 10, 2'000'000, 6'000'000, 2), "5/10 files, 1.0 MB/s, 0:04 left");
  EXPECT_EQ(progress_text(9, 10, 100'000'000, 6'100'000'000, 1),
            "9/10 files, 100.0 MB/s, 1:00 left");
  BatchTotals totals{.translated = 7,
                     .passed_over = 2,
                     .failed = 1,
                     .not_done = 0,
                     .labels = 40,
                     .labels_changed = 12,
                     .replacements = 15};
  EXPECT_EQ(summary_text(totals, 1.234, false),
            "7 translated, 2 passed over, 1 failed; 12 of 40 labels changed, 15 replacements; "
            "1.23 s");
  EXPECT_EQ(summary_text(totals, 1.234, true),
            "would translate 7, 2 passed over, 1 failed; 12 of 40 labels would change, 15 "
            "replacements; 1.23 s");
  // Files not done and labels over their limit are named only when there are some, and a single
  // replacement loses its plural.
  totals.not_done = 3;
  totals.replacements = 1;
  totals.over_limit = 2;
  EXPECT_EQ(summary_text(totals, 0, false),
            "7 translated, 2 passed over, 1 failed, 3 not done; 12 of 40 "
            "labels changed, 1 replacement, 2 over their limit; 0.00 s");
}

}  // namespace
}  // namespace keyswap
