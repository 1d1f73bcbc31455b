// keyswap-batch end to end: each file gets exactly the bytes keyswap writes
// for it, in every mode, and only the files it should are written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "batch_tool/batch_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// Folders of generated inputs, several levels deep.
const std::vector<std::string> INPUTS = {"in/a.wsf", "in/b.wsf", "in/deep/c.wsf",
                                         "in/deep/er/d.wsf", "in/z.wsf"};

TEST(BatchOutput, EachFileGetsTheBytesKeyswapWritesForIt) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool text;
    std::uint16_t version;
  };
  const std::vector<Case> cases = {
      {"version-4 worksheets", {}, false, VERSION_4},
      {"version-16 worksheets", {}, false, VERSION_16},
      {"text files", {"--text"}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BatchRun run;
    for (std::size_t i = 0; i < INPUTS.size(); ++i) {
      const auto seed = static_cast<std::uint32_t>(i + 1);
      run.file(INPUTS[i], c.text ? generated_text(300 * (i + 1), seed)
                                 : generated_worksheet(c.version, 400 * (i + 1), seed));
    }
    std::vector<std::string> args = {"-o", "out", "-j", "3"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"en.dic", "de.dic", "in"});
    const CommandResult result = run.batch(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("keyswap-batch: 5 translated, 0 passed over, 0 failed; "))
        << result.err;
    Files expected;
    for (const std::string& input : INPUTS) {
      expected[input] = run.keyswap_output(input, c.text);
      EXPECT_NE(expected[input], run.read(input)) << "the dictionary changes " << input;
    }
    EXPECT_EQ(run.files_below("out"), expected);
  }
}

TEST(BatchOutput, InPlaceReplacesEachInputKeepingItsMode) {
  BatchRun run;
  Files expected;
  for (std::size_t i = 0; i < INPUTS.size(); ++i) {
    run.file(INPUTS[i], generated_worksheet(VERSION_4, 200, static_cast<std::uint32_t>(i + 7)));
    expected[INPUTS[i].substr(3)] = run.keyswap_output(INPUTS[i]);
  }
  ASSERT_EQ(::chmod(run.dir.path("in/b.wsf").c_str(), 0604), 0);
  const CommandResult result = run.batch({"-i", "-q", "en.dic", "de.dic", "in"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Nothing but the translated inputs: no temporary file is left.
  EXPECT_EQ(run.files_below("in"), expected);
  struct stat status {};
  ASSERT_EQ(::stat(run.dir.path("in/b.wsf").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
}

TEST(BatchOutput, DryRunWritesNothingButTheReport) {
  BatchRun run;
  run.file("in/a.wsf", generated_worksheet(VERSION_16, 300, 3));
  run.file("in/b.txt", "not a worksheet\r\n");
  // A row stays one line, and no byte of a name acts on a terminal.
  run.file("in/c\033[2J\r\x9B\xC2\x9B\xC3\xA9\t.wsf", run.read("in/a.wsf"));
  const std::string translated = run.keyswap_output("in/a.wsf");
  const Files before = run.files_below("");
  const CommandResult result = run.batch({"-n", "--report=report.tsv", "en.dic", "de.dic", "in"});
  EXPECT_EQ(result.status, 0) << result.err;
  Files after = run.files_below("");
  const std::string report = after["report.tsv"];
  after.erase("report.tsv");
  EXPECT_EQ(after, before);
  const std::vector<std::string> rows = {
      "path\tstatus\tlabels\tlabels_changed\treplacements\tbytes_in\tbytes_out\terror",
      "in/a.wsf\ttranslated\t300\t",
      "in/b.txt\tpassed-over\t0\t0\t0\t0\t0\t",
      "in/c\\x1B[2J\\x0D\\x9B\\xC2\\x9B\xC3\xA9\\t.wsf\ttranslated\t300\t",
  };
  std::size_t line = 0;
  for (const std::string& row : rows) {
    EXPECT_EQ(report.substr(line, row.size()), row) << report;
    line = report.find('\n', line) + 1;
  }
  // The bytes a dry run would have written are those keyswap writes.
  std::string sizes = "\t";
  sizes.append(std::to_string(run.read("in/a.wsf").size())).append("\t");
  sizes.append(std::to_string(translated.size())).append("\t\t0\n");
  EXPECT_NE(report.find(sizes), std::string::npos) << report;
  // A report that cannot be written whole leaves the old one as it was.
  CommandOptions small_files;
  small_files.file_size_limit = 128;  // the report's first rows; its line on standard error
  ASSERT_GT(report.size(), 128u);
  const CommandResult cut =
      run.batch({"-n", "-q", "--report=report.tsv", "en.dic", "de.dic", "in"}, small_files);
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.err, "keyswap-batch: cannot write report 'report.tsv': File too large\n");
  after = run.files_below("");
  EXPECT_EQ(after["report.tsv"], report);
  after.erase("report.tsv");
  EXPECT_EQ(after, before);
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

TEST(BatchOutput, TheReportCountsLabelsAndReplacements) {
  struct Case {
    const char* what;
    std::string input;
    bool text;
    std::string counts;  // labels, labels changed, replacements
  };
  const std::vector<Case> cases = {
      {"version 4",
       version_record(VERSION_4) + label_record(LABEL_V4, "copy and let") +
           label_record(LABEL_V4, "nothing here") + label_record(LABEL_V4, "{copy}") + end_record(),
       false, "3\t2\t3"},
      {"version 16",
       version_record(VERSION_16) + label_record(LABEL_V16, "range") +
           label_record(LABEL_V16, "@sum #name x") + end_record(),
       false, "2\t2\t3"},
      // Lines count as labels, as keyswap-dict coverage counts them; the last
      // one has no line end.
      {"text", "copy let\r\nno keyword\r\nrange", true, "3\t2\t3"},
      // Over a megabyte, which the batch streams instead of reading whole.
      {"large text", repeated("copy let\r\n", 110000) + "no keyword", true,
       "110001\t110000\t220000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BatchRun run;
    run.file("in.wsf", c.input);
    std::vector<std::string> args = {"-n", "--report=r.tsv", "en.dic", "de.dic", "in.wsf"};
    if (c.text) args.insert(args.begin(), "--text");
    const CommandResult result = run.batch(args);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string row = "\nin.wsf\ttranslated\t" + c.counts + "\t";
    EXPECT_NE(run.read("r.tsv").find(row), std::string::npos) << run.read("r.tsv");
  }
}

}  // namespace
}  // namespace keyswap::testing
