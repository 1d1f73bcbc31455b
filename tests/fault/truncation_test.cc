// The bundled example worksheet cut at every byte offset, translated and
// listed: every cut before the end of the end record ends with "File Read
// Error" and status 1, every cut after it gives exactly the result of the
// whole file. Bytes after the end record are appended so that cuts inside
// them are tried too.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "e2e/keyswap_run.h"
#include "support/files.h"

namespace keyswap::testing {
namespace {

// Offset just past the end record (type 1), found by walking the headers.
std::size_t end_of_end_record(const std::string& sheet) {
  auto word = [&](std::size_t at) {
    return static_cast<unsigned char>(sheet[at]) | (static_cast<unsigned char>(sheet[at + 1]) << 8);
  };
  std::size_t at = 0;
  while (at + 4 <= sheet.size()) {
    const unsigned type = word(at);
    at += 4 + word(at + 2);
    if (type == 1) return at;
  }
  return std::string::npos;
}

TEST(Truncation, ExampleWorksheetCutAtEveryOffset) {
  const std::string example = read_file(KEYSWAP_EXAMPLES_DIR "/macros.wsf");
  const std::size_t end = end_of_end_record(example);
  ASSERT_LE(end, example.size()) << "the example has no end record";
  const std::string sheet = example.substr(0, end) + "bytes after the end record";
  const std::string english = read_file(KEYSWAP_EXAMPLES_DIR "/english.dic");
  const std::string german = read_file(KEYSWAP_EXAMPLES_DIR "/german.dic");

  auto prepare = [&](const KeyswapRun& run, const std::string& bytes) {
    run.file("en.dic", english);
    run.file("de.dic", german);
    run.file("sheet.wsf", bytes);
  };
  // The whole file's results, which every cut past the end record must match.
  KeyswapRun whole;
  prepare(whole, sheet);
  ASSERT_EQ(whole.run({"sheet.wsf", "out.wsf", "en.dic", "de.dic"}).status, 0);
  ASSERT_EQ(whole.run({"sheet.wsf"}).status, 0);
  const std::string translated = whole.read("out.wsf");
  const std::string listing = whole.read("sheet.lst");
  ASSERT_NE(translated, example.substr(0, end)) << "the example should hold keywords";

  for (std::size_t cut = 0; cut <= sheet.size(); ++cut) {
    const std::string bytes = sheet.substr(0, cut);
    KeyswapRun run;
    prepare(run, bytes);
    CommandResult translation = run.run({"sheet.wsf", "out.wsf", "en.dic", "de.dic"});
    CommandResult listed = run.run({"sheet.wsf"});
    EXPECT_EQ(translation.signal, 0) << "cut at " << cut;
    EXPECT_EQ(listed.signal, 0) << "cut at " << cut;
    if (cut < end) {
      EXPECT_EQ(translation.out, BANNER + "File Read Error\n") << "cut at " << cut;
      EXPECT_EQ(translation.status, 1) << "cut at " << cut;
      EXPECT_EQ(listed.out, BANNER + "File Read Error\n") << "cut at " << cut;
      EXPECT_EQ(listed.status, 1) << "cut at " << cut;
    } else {
      EXPECT_EQ(translation.out, BANNER) << "cut at " << cut;
      EXPECT_EQ(translation.status, 0) << "cut at " << cut;
      EXPECT_EQ(run.read("out.wsf"), translated) << "cut at " << cut;
      EXPECT_EQ(listed.status, 0) << "cut at " << cut;
      EXPECT_EQ(run.read("sheet.lst"), listing) << "cut at " << cut;
    }
    EXPECT_EQ(run.read("sheet.wsf"), bytes) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace keyswap::testing
