// --keep-case and --skip-quoted end to end: what keyswap-batch writes under
// each combination of the two, on worksheets of both versions and a text
// file, and keyswap-dict's preview and coverage agreeing with it.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "batch_tool/batch_run.h"
#include "dictionary_tool/tool_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"
#include "worksheet/charset.h"

namespace keyswap::testing {
namespace {

// Keywords and replacements in PC code page 850: "\x90tat" begins with a
// capital E acute, "men\x81" ends with a small u diaeresis.
const std::string RULES_FROM = "total\r\nlet\r\nmenu\r\n\x90tat\r\na\r\n";
const std::string RULES_TO = "summe\r\nlass\r\nmen\x81\r\nstaat\r\nein\r\n";

// The combinations, in the order of each fixture's expectations.
const std::array<std::vector<std::string>, 4> COMBINATIONS = {
    std::vector<std::string>{},
    {"--keep-case"},
    {"--skip-quoted"},
    {"--keep-case", "--skip-quoted"},
};

struct Fixture {
  const char* what;
  bool text;
  std::uint16_t version;           // of a worksheet
  std::vector<std::string> texts;  // labels (from their alignment byte on) or lines
  // Per combination, the texts as translated.
  std::array<std::vector<std::string>, 4> expected;
};

// Texts both worksheet versions translate alike.
const std::vector<std::string> COMMON_LABELS = {
    "'TOTAL Total ToTal", "\"Total", "'{let A1,\"Total\"}", "'say \"total, total",
    "'total\"x\"TOTAL",   "'A a",    "'nothing here",
};
const std::array<std::vector<std::string>, 4> COMMON_EXPECTED = {{
    {"'summe summe summe", "\"summe", "'{lass A1,\"summe\"}", "'say \"summe, summe",
     "'summe\"x\"summe", "'ein ein", "'nothing here"},
    {"'SUMME Summe summe", "\"Summe", "'{lass A1,\"Summe\"}", "'say \"summe, summe",
     "'summe\"x\"SUMME", "'Ein ein", "'nothing here"},
    {"'summe summe summe", "\"summe", "'{lass A1,\"Total\"}", "'say \"total, total",
     "'summe\"x\"summe", "'ein ein", "'nothing here"},
    {"'SUMME Summe summe", "\"Summe", "'{lass A1,\"Total\"}", "'say \"total, total",
     "'summe\"x\"SUMME", "'Ein ein", "'nothing here"},
}};

std::vector<std::string> joined(std::vector<std::string> first,
                                const std::vector<std::string>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

std::vector<Fixture> fixtures() {
  // Version 4 stores labels in the worksheet set: E acute is 0xC9 there, u
  // diaeresis 0xFC and its capital 0xDC, and 0xB4 reads as a double quote.
  const std::vector<std::string> v4 = {"'MENU Menu menu", "'\xC9TAT \xC9tat",
                                       "'\xB4total\xB4 total"};
  const std::vector<std::string> v16 = {"'MENU Menu menu", "'\x90TAT \x90tat"};
  return {
      {"version 4",
       false,
       VERSION_4,
       joined(COMMON_LABELS, v4),
       {{
           joined(COMMON_EXPECTED[0],
                  {"'men\xFC men\xFC men\xFC", "'staat staat", "'\xB4summe\xB4 summe"}),
           joined(COMMON_EXPECTED[1],
                  {"'MEN\xDC Men\xFC men\xFC", "'STAAT Staat", "'\xB4summe\xB4 summe"}),
           joined(COMMON_EXPECTED[2],
                  {"'men\xFC men\xFC men\xFC", "'staat staat", "'\xB4total\xB4 summe"}),
           joined(COMMON_EXPECTED[3],
                  {"'MEN\xDC Men\xFC men\xFC", "'STAAT Staat", "'\xB4total\xB4 summe"}),
       }}},
      // No character set but ASCII: 0x81 and 0x90 are no letters.
      {"version 16",
       false,
       VERSION_16,
       joined(COMMON_LABELS, v16),
       {{
           joined(COMMON_EXPECTED[0], {"'men\x81 men\x81 men\x81", "'staat staat"}),
           joined(COMMON_EXPECTED[1], {"'MEN\x81 Men\x81 men\x81", "'STAAT staat"}),
           joined(COMMON_EXPECTED[2], {"'men\x81 men\x81 men\x81", "'staat staat"}),
           joined(COMMON_EXPECTED[3], {"'MEN\x81 Men\x81 men\x81", "'STAAT staat"}),
       }}},
      // One label alone is translated by itself rather than in a batch.
      {"version 4, one label",
       false,
       VERSION_4,
       {"'{let \"Total\"} TOTAL"},
       {{{"'{lass \"summe\"} summe"},
         {"'{lass \"Summe\"} SUMME"},
         {"'{lass \"Total\"} summe"},
         {"'{lass \"Total\"} SUMME"}}}},
      // A line has no alignment byte, and a quote left open ends with it.
      {"text file",
       true,
       0,
       {"TOTAL Total", "\"Total", "{let A1,\"Total\"} total", "say \"total, total", "total",
        "MENU Menu", "\x90TAT \x90tat"},
       {{
           {"summe summe", "\"summe", "{lass A1,\"summe\"} summe", "say \"summe, summe", "summe",
            "men\x81 men\x81", "staat staat"},
           {"SUMME Summe", "\"Summe", "{lass A1,\"Summe\"} summe", "say \"summe, summe", "summe",
            "MEN\x81 Men\x81", "STAAT staat"},
           {"summe summe", "\"Total", "{lass A1,\"Total\"} summe", "say \"total, total", "summe",
            "men\x81 men\x81", "staat staat"},
           {"SUMME Summe", "\"Total", "{lass A1,\"Total\"} summe", "say \"total, total", "summe",
            "MEN\x81 Men\x81", "STAAT staat"},
       }}},
  };
}

std::string input_of(const Fixture& fixture) {
  std::string bytes;
  if (fixture.text) {
    for (const std::string& line : fixture.texts) bytes += line + "\r\n";
    return bytes;
  }
  const std::uint16_t type = fixture.version == VERSION_4 ? LABEL_V4 : LABEL_V16;
  bytes = version_record(fixture.version);
  for (const std::string& text : fixture.texts) {
    bytes += label_record(type, text) + record_bytes(0x0E, "\x07\x07");
  }
  return bytes + end_record();
}

// The label texts of a worksheet, or the lines of a text file without
// their line ends.
std::vector<std::string> texts_of(const Fixture& fixture, const std::string& bytes) {
  std::vector<std::string> texts;
  if (fixture.text) {
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      texts.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return texts;
  }
  const std::uint16_t type = fixture.version == VERSION_4 ? LABEL_V4 : LABEL_V16;
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::uint16_t record = byte(0) | (byte(1) << 8);
    const std::size_t length = byte(2) | (byte(3) << 8);
    if (record == type) texts.push_back(bytes.substr(at + 4 + 5, length - 5 - 1));
    at += 4 + length;
  }
  return texts;
}

// A text as preview --charset=850 shows it to a UTF-8 reader: in code page
// 850 (a version-4 label converted to it), decoded.
std::string shown(const Fixture& fixture, std::string text) {
  if (!fixture.text && fixture.version == VERSION_4) {
    for (char& c : text) c = static_cast<char>(sheet_to_pc[static_cast<unsigned char>(c)]);
  }
  iconv_t to_utf8 = ::iconv_open("UTF-8", "CP850");
  std::string utf8(text.size() * 3, '\0');
  char* in = text.data();
  std::size_t in_left = text.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  ::iconv(to_utf8, &in, &in_left, &out, &out_left);
  ::iconv_close(to_utf8);
  utf8.resize(utf8.size() - out_left);
  return utf8;
}

// The after-texts of a plain preview, each mark [old→new] taken as new.
std::vector<std::string> preview_after_texts(const std::string& preview) {
  const std::string arrow = "\xE2\x86\x92";
  std::vector<std::string> texts;
  for (std::size_t at = preview.find("\n+ "); at != std::string::npos;
       at = preview.find("\n+ ", at + 1)) {
    const std::string marked = preview.substr(at + 3, preview.find('\n', at + 3) - at - 3);
    std::string text;
    for (std::size_t i = 0; i < marked.size();) {
      const std::size_t mark = marked.find('[', i);
      if (mark == std::string::npos) {
        text += marked.substr(i);
        break;
      }
      const std::size_t middle = marked.find(arrow, mark);
      const std::size_t close = marked.find(']', middle);
      text += marked.substr(i, mark - i) +
              marked.substr(middle + arrow.size(), close - middle - arrow.size());
      i = close + 1;
    }
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.begin() + 1, more.begin(), more.end());
  return args;
}

TEST(TranslationRules, BatchWritesEachCombinationAndPreviewAndCoverageAgree) {
  for (const Fixture& fixture : fixtures()) {
    for (std::size_t combination = 0; combination < COMBINATIONS.size(); ++combination) {
      const std::vector<std::string>& options = COMBINATIONS[combination];
      SCOPED_TRACE(std::string(fixture.what) +
                   ", options:" + (options.empty() ? " none" : " " + options[0]) +
                   (options.size() > 1 ? " " + options[1] : ""));
      BatchRun run;
      run.file("en.dic", RULES_FROM);
      run.file("de.dic", RULES_TO);
      const std::string input = input_of(fixture);
      run.file("in.wsf", input);
      std::vector<std::string> args = {"-o", "out", "--report=r.tsv", "en.dic", "de.dic", "in.wsf"};
      if (fixture.text) args.insert(args.begin(), "--text");
      args.insert(args.begin(), options.begin(), options.end());
      const CommandResult batch = run.batch(args);
      ASSERT_EQ(batch.status, 0) << batch.err;
      const std::string output = run.read("out/in.wsf");
      const std::vector<std::string> before = texts_of(fixture, input);
      const std::vector<std::string> after = texts_of(fixture, output);
      EXPECT_EQ(after, fixture.expected[combination]);

      // preview shows exactly the texts the batch changed, as it wrote them.
      std::vector<std::string> changed;
      for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
        if (after[i] != before[i]) changed.push_back(shown(fixture, after[i]));
      }
      const std::string operand = fixture.text ? "-in.wsf" : "in.wsf";
      CommandOptions in_run;
      in_run.directory = run.dir.root;
      read_as_utf8(in_run);
      const auto dict = [&](const std::vector<std::string>& dict_args) {
        return run_command(KEYSWAP_DICT_TOOL, dict_args, in_run);
      };
      const CommandResult preview = dict(with(
          {"preview", "--color=never", "--charset=850", "en.dic", "de.dic", operand}, options));
      ASSERT_EQ(preview.status, 0) << preview.err;
      EXPECT_EQ(preview_after_texts(preview.out), changed) << preview.out;

      // coverage counts what the batch's report counts.
      const CommandResult coverage =
          dict(with({"coverage", "--tsv", "en.dic", "de.dic", operand}, options));
      ASSERT_EQ(coverage.status, 0) << coverage.err;
      const auto files = tsv_table(coverage.out, "file\tlabels\tchanged\treplacements");
      ASSERT_FALSE(files.empty()) << coverage.out;
      const auto report = tsv_table(
          run.read("r.tsv"),
          "path\tstatus\tlabels\tlabels_changed\treplacements\tbytes_in\tbytes_out\terror\t"
          "over_limit");
      ASSERT_EQ(report.size(), 1u);
      EXPECT_EQ(files[0][1], std::to_string(before.size()));
      EXPECT_EQ(files[0][2], std::to_string(changed.size()));
      EXPECT_EQ(files[0][3], report[0][4]);
      if (!fixture.text) {
        EXPECT_EQ(files[0][2], report[0][3]);
      }
    }
  }
}

// A quote opened in one window of a text file is still open in the next:
// a line longer than the blocks the file is read in, whose quoted string
// spans several of them.
TEST(TranslationRules, AQuoteStaysOpenAcrossTheBlocksOfALongLine) {
  std::string quoted;
  for (int i = 0; i < 700000; ++i) quoted += "total ";
  const std::string input = "total \"" + quoted + "\" total\r\ntotal \"x\r\ntotal\r\n";
  const std::string expected = "summe \"" + quoted + "\" summe\r\nsumme \"x\r\nsumme\r\n";
  BatchRun run;
  run.file("en.dic", RULES_FROM);
  run.file("de.dic", RULES_TO);
  run.file("long.txt", input);
  const CommandResult batch = run.batch(
      {"--skip-quoted", "--text", "-o", "out", "--report=r.tsv", "en.dic", "de.dic", "long.txt"});
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_TRUE(run.read("out/long.txt") == expected);
  CommandOptions in_run;
  in_run.directory = run.dir.root;
  const CommandResult coverage =
      run_command(KEYSWAP_DICT_TOOL,
                  {"coverage", "--skip-quoted", "--tsv", "en.dic", "de.dic", "-long.txt"}, in_run);
  ASSERT_EQ(coverage.status, 0) << coverage.err;
  const auto files = tsv_table(coverage.out, "file\tlabels\tchanged\treplacements");
  ASSERT_FALSE(files.empty()) << coverage.out;
  EXPECT_EQ(files[0][3], "4");
  EXPECT_EQ(files[0][2], "3");
}

// The report counts a label changed only when its text reads otherwise, and
// a replacement only where a to-word was written, as coverage counts them:
// `name` may become the `Name` a label already has, and a keyword with no
// to-line is left as it stands.
TEST(TranslationRules, ReportCountsWhatCoverageCounts) {
  struct Case {
    const char* what;
    bool text;
    std::vector<std::string> texts;
    const char* changed;
    const char* replacements;
  };
  const std::vector<Case> cases = {
      {"a batch of labels", false, {"'Name", "'print x", "'total", "'name"}, "2", "3"},
      {"one label alone", false, {"'Name print"}, "0", "1"},
      {"a text file", true, {"Name", "print x", "total"}, "1", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Fixture fixture{c.what, c.text, VERSION_4, c.texts, {}};
    BatchRun run;
    run.file("en.dic", "total\r\nname\r\nprint\r\n");
    run.file("de.dic", "summe\r\nName\r\n");
    run.file("in.wsf", input_of(fixture));
    std::vector<std::string> args = {"-o", "out", "--report=r.tsv", "en.dic", "de.dic", "in.wsf"};
    if (c.text) args.insert(args.begin(), "--text");
    const CommandResult batch = run.batch(args);
    ASSERT_EQ(batch.status, 0) << batch.err;
    const auto report =
        tsv_table(run.read("r.tsv"),
                  "path\tstatus\tlabels\tlabels_changed\treplacements\tbytes_in\tbytes_out\terror\t"
                  "over_limit");
    ASSERT_EQ(report.size(), 1u);
    CommandOptions in_run;
    in_run.directory = run.dir.root;
    const CommandResult coverage = run_command(
        KEYSWAP_DICT_TOOL, {"coverage", "--tsv", "en.dic", "de.dic", c.text ? "-in.wsf" : "in.wsf"},
        in_run);
    ASSERT_EQ(coverage.status, 0) << coverage.err;
    const auto files = tsv_table(coverage.out, "file\tlabels\tchanged\treplacements");
    ASSERT_FALSE(files.empty()) << coverage.out;
    EXPECT_EQ(files[0][2], c.changed);
    EXPECT_EQ(files[0][3], c.replacements);
    EXPECT_EQ(report[0][4], c.replacements);
    if (!c.text) {
      EXPECT_EQ(report[0][3], c.changed);
    }
  }
}

}  // namespace
}  // namespace keyswap::testing
