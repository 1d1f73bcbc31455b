// Labels that a translation makes longer than their worksheet allows are
// written as they are, and keyswap and keyswap-batch say so, one line per
// file naming the first; the batch's report and summary count them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_tool/batch_run.h"
#include "support/run_command.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// Column 2, row 7: cell C8.
const std::string C8("\xFF\x02\x00\x07\x00", 5);

// `count` words "copy " and a label prefix: a text of 1 + 5 * count bytes,
// which grows by 4 bytes a word as "copy" becomes "kopieren".
std::string copies(std::size_t count) {
  std::string text = "'";
  for (std::size_t i = 0; i < count; ++i) text += "copy ";
  return text;
}

struct Case {
  std::uint16_t version;
  std::uint16_t label_type;
  std::size_t words;  // in each long label
  std::string limit_said;
};

TEST(OverLimit, LongLabelsAreWrittenAndSaidByKeyswapAndTheBatch) {
  const std::vector<Case> cases = {
      // 236 bytes grow to 424: over 239, under a record's room.
      {VERSION_4, LABEL_V4, 47, "the 239 characters a version-4 worksheet allows"},
      // 501 bytes grow to 901: over 511.
      {VERSION_16, LABEL_V16, 100, "the 511 characters a worksheet of its version allows"},
  };
  for (const Case& c : cases) {
    BatchRun run;
    // Record 2 fits, records 3 and 5 grow too long; the first is in C8.
    run.file("in/x.wsf", version_record(c.version) + label_record(c.label_type, "'copy") +
                             label_record(c.label_type, copies(c.words), C8) +
                             label_record(c.label_type, "'copy") +
                             label_record(c.label_type, copies(c.words)) + end_record());
    const std::string line =
        "x.wsf: 2 labels longer than " + c.limit_said + " (first: record 3, cell C8)\n";

    CommandOptions options;
    options.directory = run.dir.path("in");
    options.environment["LC_ALL"] = "C";
    CommandOptions english;
    english.environment["LC_ALL"] = "C";
    const CommandResult alone =
        run_command(KEYSWAP_BINARY, {"x.wsf", "../y.wsf", "../en.dic", "../de.dic"}, options);
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.err, "keyswap: " + line);
    const std::string written = run.read("y.wsf");
    EXPECT_NE(written.find("kopieren kopieren"), std::string::npos);

    const CommandResult batch =
        run.batch({"-o", "out", "--report=r.tsv", "en.dic", "de.dic", "in"}, english);
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_NE(batch.err.find("keyswap-batch: in/" + line), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find(", 2 over their limit; "), std::string::npos) << batch.err;
    EXPECT_EQ(run.read("out/in/x.wsf"), written);
    const std::string report = run.read("r.tsv");
    EXPECT_NE(report.find("\terror\tover_limit\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\t\t2\n"), std::string::npos) << report;

    // -q leaves out the summary and the files passed over, not this.
    run.file("in/notes.txt", "copy\r\n");
    const CommandResult quiet = run.batch({"-q", "-n", "en.dic", "de.dic", "in"}, english);
    EXPECT_EQ(quiet.err, "keyswap-batch: in/" + line);
  }
}

}  // namespace
}  // namespace keyswap::testing
