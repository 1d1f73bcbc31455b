#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "worksheet/worksheet.h"

namespace keyswap {
namespace {

// The bundled example is the generator's output, and a worksheet that the
// command walks from its first record to its end record.
TEST(ExampleWorksheet, IsWhatTheGeneratorWritesAndWalksToItsEnd) {
  testing::TempDir dir;
  testing::CommandResult result = testing::run_command(MAKE_EXAMPLE_WORKSHEET, {dir.path("out")});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string committed = testing::read_file(EXAMPLES_DIR "/macros.wsf");
  EXPECT_EQ(testing::read_file(dir.path("out")), committed)
      << "regenerate with: make_example_worksheet examples/macros.wsf";

  std::FILE* in = testing::stream_of(committed);
  ASSERT_EQ(detect_worksheet_kind(in), WorksheetKind::version_4);
  const WorksheetSettings settings = settings_for_kind(WorksheetKind::version_4);
  RecordWalk walk = start_walk(in, "macros.wsf", nullptr, settings);
  std::string_view body;
  int labels = 0;
  while (next_label_record(walk, body)) ++labels;
  EXPECT_EQ(labels, 11);
  EXPECT_EQ(walk.block_offset + walk.position, committed.size());
  std::fclose(in);
}

}  // namespace
}  // namespace keyswap
