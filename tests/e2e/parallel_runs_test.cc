// The README's recipe for a folder of worksheets: many runs at once, each
// on files of its own, leave the same bytes as the same runs one after
// another.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// The recipe as the README gives it, with the job count of the README and
// the translated folder made first.
const std::string PARALLEL =
    "mkdir -p de && "
    "find en -name '*.wsf' -print0 |"
    "  xargs -0 -P\"$(nproc)\" -I{} sh -c "
    "'keyswap \"$1\" \"de/${1#en/}\" english.dic german.dic >/dev/null' sh {}";

const std::string ONE_AFTER_ANOTHER =
    "mkdir -p de && "
    "for sheet in en/*.wsf; do keyswap \"$sheet\" \"de/${sheet#en/}\" english.dic german.dic "
    ">/dev/null; done";

// A folder of worksheets, each different, some big enough that the runs
// overlap, and the dictionaries; ready for one of the two scripts.
void lay_out(const TempDir& dir) {
  write_file(dir.path("english.dic"), "copy\r\nlet\r\ntotal\r\n");
  write_file(dir.path("german.dic"), "kopieren\r\nsetze\r\nSumme\r\n");
  std::filesystem::create_directories(dir.path("en"));
  for (int sheet = 0; sheet < 40; ++sheet) {
    std::string bytes = version_record(sheet % 2 == 0 ? VERSION_4 : VERSION_16);
    std::uint16_t label = sheet % 2 == 0 ? LABEL_V4 : LABEL_V16;
    for (int row = 0; row < 200 * (sheet % 5 + 1); ++row) {
      bytes += label_record(label, "{copy A" + std::to_string(row) + "}{let B" +
                                       std::to_string(sheet) + "} total " + std::to_string(row));
      bytes += record_bytes(14, std::string(13, static_cast<char>(row)));
    }
    bytes += end_record();
    write_file(dir.path("en/sheet" + std::to_string(sheet) + ".wsf"), bytes);
  }
}

std::map<std::string, std::string> run_script(const std::string& script) {
  TempDir dir;
  lay_out(dir);
  std::string bin = std::filesystem::path(KEYSWAP_BINARY).parent_path().string();
  CommandResult result =
      run_command("/bin/sh", {"-c", script}, {dir.root, {{"PATH", bin + ":/usr/bin:/bin"}}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return snapshot_dir(dir.root);
}

TEST(ParallelRuns, GiveTheSameFilesAsOneAfterAnother) {
  std::map<std::string, std::string> parallel = run_script(PARALLEL);
  std::map<std::string, std::string> sequential = run_script(ONE_AFTER_ANOTHER);
  EXPECT_EQ(parallel.size(), 2u + 40u + 40u);
  EXPECT_TRUE(parallel == sequential);
  // And they are translations, not copies.
  EXPECT_NE(parallel.at("de/sheet0.wsf"), parallel.at("en/sheet0.wsf"));
  EXPECT_NE(parallel.at("de/sheet0.wsf").find("{kopieren A0}{setze B0} Summe 0"),
            std::string::npos);
}

}  // namespace
}  // namespace keyswap::testing
