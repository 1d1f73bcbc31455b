// keyswap-dict roundtrip: which labels and lines do not come back when
// translated there and back, under the rules a batch translates with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dictionary_tool/roundtrip.h"
#include "dictionary_tool/tool_run.h"
#include "support/worksheet_bytes.h"

namespace keyswap {
namespace {

using testing::DictToolRun;

// "duplicate" and "copy" share a replacement, and "bereich" is a
// replacement that is not itself a keyword: neither comes back.
const std::string FROM = "copy\r\nduplicate\r\nrange\r\n";
const std::string TO = "kopieren\r\nkopieren\r\nbereich\r\n";

std::string sheet(std::uint16_t version, std::uint16_t label_type,
                  const std::vector<std::string>& labels) {
  std::string bytes = testing::version_record(version);
  for (const std::string& label : labels) bytes += testing::label_record(label_type, label);
  return bytes + testing::end_record();
}

TEST(Roundtrip, CaseCountsOnlyWhenItIsKept) {
  struct Case {
    const char* original;
    const char* back;
    bool keep_case;
    bool came_back;
  };
  const Case cases[] = {
      {"Copy A1", "copy A1", false, true}, {"Copy A1", "copy A1", true, false},
      {"Copy A1", "Copy A1", true, true},  {"copy", "copy ", false, false},
      {"\x84", "\x8E", false, false},  // letters outside ASCII are told apart
  };
  for (const Case& c : cases) {
    EXPECT_EQ(came_back(c.original, c.back, c.keep_case), c.came_back)
        << c.original << " / " << c.back << " " << c.keep_case;
  }
}

TEST(Roundtrip, ListsEachLabelThatDoesNotComeBackWithItsCell) {
  DictToolRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  run.file("a.wsf", sheet(testing::VERSION_16, testing::LABEL_V16,
                          {"'Copy the range", "'duplicate it", "'no bereich here", ""}));
  const testing::CommandResult plain = run.dict({"roundtrip", "en.dic", "de.dic", "a.wsf"});
  EXPECT_EQ(plain.status, 1) << plain.err;
  EXPECT_EQ(plain.out,
            "a.wsf: record 3, cell B3\n"
            "  original:    'duplicate it\n"
            "  translation: 'kopieren it\n"
            "  way back:    'copy it\n"
            "a.wsf: record 4, cell B3\n"
            "  original:    'no bereich here\n"
            "  translation: 'no bereich here\n"
            "  way back:    'no range here\n"
            "2 of 4 labels do not come back\n");
  const testing::CommandResult tsv =
      run.dict({"roundtrip", "--tsv", "--keep-case", "en.dic", "de.dic", "a.wsf"});
  EXPECT_EQ(tsv.status, 1);
  EXPECT_EQ(tsv.out,
            "file\tplace\toriginal\ttranslation\tway_back\n"
            "a.wsf\trecord 3, cell B3\t'duplicate it\t'kopieren it\t'copy it\n"
            "a.wsf\trecord 4, cell B3\t'no bereich here\t'no bereich here\t'no range here\n");
}

TEST(Roundtrip, FollowsTheRulesBothWaysAndReadsTextFilesAndVersion4) {
  DictToolRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  run.file("t.txt", "say \"bereich\" to COPY\r\nrange\n");
  // Quoted text is left alone both ways, so the quoted replacement stays.
  const testing::CommandResult quoted =
      run.dict({"roundtrip", "--skip-quoted", "en.dic", "de.dic", "-t.txt"});
  EXPECT_EQ(quoted.status, 0) << quoted.out << quoted.err;
  EXPECT_EQ(quoted.out, "0 of 2 lines do not come back\n");
  const testing::CommandResult plain = run.dict({"roundtrip", "en.dic", "de.dic", "-t.txt"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.out,
            "t.txt: line 1\n"
            "  original:    say \"bereich\" to COPY\n"
            "  translation: say \"bereich\" to kopieren\n"
            "  way back:    say \"range\" to copy\n"
            "1 of 2 lines do not come back\n");
  // A version-4 label is matched and shown in code page 850: 0x84 is a
  // small a with umlaut there.
  run.file("v4.wsf", sheet(testing::VERSION_4, testing::LABEL_V4, {"'range \x84", "'copy"}));
  const testing::CommandResult v4 = run.dict({"roundtrip", "en.dic", "de.dic", "v4.wsf"});
  EXPECT_EQ(v4.status, 0) << v4.out << v4.err;
  EXPECT_EQ(v4.out, "0 of 2 labels do not come back\n");
  // A folder gives its worksheets, as coverage and preview walk it.
  std::filesystem::create_directories(run.path("in/sub"));
  run.file("in/sub/a.wsf", sheet(testing::VERSION_16, testing::LABEL_V16, {"'duplicate it"}));
  run.file("in/notes.txt", "duplicate\r\n");
  const testing::CommandResult folder = run.dict({"roundtrip", "en.dic", "de.dic", "in"});
  EXPECT_EQ(folder.status, 1) << folder.err;
  EXPECT_EQ(folder.out.substr(0, folder.out.find('\n')), "in/sub/a.wsf: record 2, cell B3");
  EXPECT_TRUE(folder.out.ends_with("1 of 1 labels do not come back\n")) << folder.out;
}

TEST(Roundtrip, UsageAndFileErrorsExitWithTwo) {
  DictToolRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  run.file("a.wsf", sheet(testing::VERSION_16, testing::LABEL_V16, {"'copy"}));
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"roundtrip", "en.dic", "de.dic"}, "roundtrip takes a FROM and a TO dictionary"},
      {{"roundtrip", "en.dic", "missing.dic", "a.wsf"}, "missing.dic"},
      {{"roundtrip", "en.dic", "de.dic", "a.wsf", "missing.wsf"}, "missing.wsf"},
      {{"roundtrip", "--html=x", "en.dic", "de.dic", "a.wsf"}, "--html"},
  };
  for (const Case& c : cases) {
    const testing::CommandResult result = run.dict(c.args);
    EXPECT_EQ(result.status, 2) << c.said;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace keyswap
