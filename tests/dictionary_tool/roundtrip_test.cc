// keyswap-dict roundtrip: which labels and lines do not come back when
// translated there and back, under the rules a batch translates with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dictionary_tool/roundtrip.h"
#include "dictionary_tool/tool_run.h"
#include "support/worksheet_bytes.h"

namespace keyswap {
namespace {

using testing::DictToolRun;

// "duplicate" and "copy" share a replacement, and "bereich" is a
// replacement that is not itself a keyword: neither comes back.
const std::string FROM = "copy\r\nduplicate\r\nrange\r\n";
// Lines pair with FROM by position: copy and duplicate both give kopieren, range gives bereich. On
// the way back kopieren becomes copy, the first keyword that has it, so a text with duplicate
// returns changed.
const std::string TO = "kopieren\r\nkopieren\r\nbereich\r\n";

// The version record comes first, so labels[0] is record 2 of the file and labels[1] is record 3,
// the numbers the listings below name. The callers pass a version and a label type of the same
// generation, since the two have to agree.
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
  // Letting case go forgives nothing else: the added space in "copy " still counts as a
  // difference. 0x84 and 0x8E are the small and capital a with umlaut in code page 850, yet they
  // do not match even with keep_case off.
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
  // The first label goes to kopieren and bereich and back to copy and range, so it is not listed.
  // The empty label is no loss either, but it still counts towards the total of 4.
  run.file("a.wsf", sheet(testing::VERSION_16, testing::LABEL_V16,
                          {"'Copy the range", "'duplicate it", "'no bereich here", ""}));
  const testing::CommandResult plain = run.dict({"roundtrip", "en.dic", "de.dic", "a.wsf"});
  EXPECT_EQ(plain.status, 1) << plain.err;
  // Both entries name cell B3, so only the record number tells the labels apart. The third label
  // shows a loss that starts on the way back: bereich is no keyword and passes unchanged, then is
  // taken for a replacement and becomes range.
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
  // With --keep-case a changed capital would count as a loss. "'Copy the range" is still missing
  // from the table, so its capital has to survive both translations.
  const testing::CommandResult tsv =
      run.dict({"roundtrip", "--tsv", "--keep-case", "en.dic", "de.dic", "a.wsf"});
  EXPECT_EQ(tsv.status, 1);
  // The table ends with its last row and carries no closing count, so a script has to take the
  // result from the exit status, which is 1 as for the listing.
  EXPECT_EQ(tsv.out,
            "file\tplace\toriginal\ttranslation\tway_back\n"
            "a.wsf\trecord 3, cell B3\t'duplicate it\t'kopieren it\t'copy it\n"
            "a.wsf\trecord 4, cell B3\t'no bereich here\t'no bereich here\t'no range here\n");
}

TEST(Roundtrip, FollowsTheRulesBothWaysAndReadsTextFilesAndVersion4) {
  DictToolRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  // One line ends in CR LF and the other in LF alone, and both are counted. The dash before t.txt
  // in the arguments below marks it as a text file.
  run.file("t.txt", "say \"bereich\" to COPY\r\nrange\n");
  // Quoted text is left alone both ways, so the quoted replacement stays.
  const testing::CommandResult quoted =
      run.dict({"roundtrip", "--skip-quoted", "en.dic", "de.dic", "-t.txt"});
  EXPECT_EQ(quoted.status, 0) << quoted.out << quoted.err;
  EXPECT_EQ(quoted.out, "0 of 2 lines do not come back\n");
  // The same file without --skip-quoted now loses its first line, because the quoted bereich turns
  // into range on the way back. COPY returning as copy would not be enough, as case is not kept
  // here.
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
  // This line would be listed as lost if the walk read it. The total of 1 label further down shows
  // that only the worksheet in the subfolder was taken.
  run.file("in/notes.txt", "duplicate\r\n");
  const testing::CommandResult folder = run.dict({"roundtrip", "en.dic", "de.dic", "in"});
  EXPECT_EQ(folder.status, 1) << folder.err;
  EXPECT_EQ(folder.out.substr(0, folder.out.find('\n')), "in/sub/a.wsf: record 2, cell B3");
  EXPECT_TRUE(folder.out.ends_with("1 of 1 labels do not come back\n")) << folder.out;
}

TEST(Roundtrip, CharsetNamesTheCodePageTextsAreShownIn) {
  DictToolRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  // "größe" in code page 1252; in 850 the same bytes are other letters.
  run.file("t.txt",
           "duplicate gr\xF6\xDF"
           "e\r\n");
  struct Case {
    std::vector<std::string> options;
    std::string listed;  // the original as the listing shows it
    std::string row;     // and the table, which doubles the backslash of an escape
  };
  // The bytes F6 and DF are an o with umlaut and a sharp s in 1252, but a division sign and a half
  // block in 850. With no option they belong to no known page and are shown as escapes. The word
  // duplicate is there so that the line gets listed at all.
  const Case cases[] = {
      {{}, "duplicate gr\\xF6\\xDFe", "duplicate gr\\\\xF6\\\\xDFe"},
      {{"--charset=1252"},
       "duplicate gr\xC3\xB6\xC3\x9F"
       "e",
       "duplicate gr\xC3\xB6\xC3\x9F"
       "e"},
      {{"--charset=850"},
       "duplicate gr\xC3\xB7\xE2\x96\x80"
       "e",
       "duplicate gr\xC3\xB7\xE2\x96\x80"
       "e"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"roundtrip"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"en.dic", "de.dic", "-t.txt"});
    const testing::CommandResult plain = run.dict(args);
    EXPECT_EQ(plain.status, 1) << plain.err;
    EXPECT_NE(plain.out.find("  original:    " + c.listed + "\n"), std::string::npos) << plain.out;
    // The option goes in right after the subcommand, so the second run has the same arguments plus
    // --tsv.
    args.insert(args.begin() + 1, "--tsv");
    const testing::CommandResult tsv = run.dict(args);
    // The tabs on both sides pin the whole column, so a text with anything added before or after
    // it would not match.
    EXPECT_NE(tsv.out.find("t.txt\tline 1\t" + c.row + "\t"), std::string::npos) << tsv.out;
  }
  const testing::CommandResult unknown =
      run.dict({"roundtrip", "--charset=1250", "en.dic", "de.dic", "-t.txt"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown character set '1250'"), std::string::npos) << unknown.err;
}

TEST(Roundtrip, TextReadsEveryPathAsATextFile) {
  DictToolRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  std::filesystem::create_directories(run.path("notes"));
  run.file("notes/a.txt", "duplicate\r\n");
  run.file("b.txt", "copy\r\nrange\r\n");
  // Without --text a folder gives only its worksheets, and a file named
  // as it stands is read as one.
  const testing::CommandResult folder = run.dict({"roundtrip", "en.dic", "de.dic", "notes"});
  EXPECT_EQ(folder.status, 0) << folder.err;
  // The text file in the folder holds duplicate and would fail if it were read. No labels at all
  // counts as success, hence status 0.
  EXPECT_EQ(folder.out, "0 of 0 labels do not come back\n");
  EXPECT_EQ(run.dict({"roundtrip", "en.dic", "de.dic", "b.txt"}).status, 2);
  const testing::CommandResult text =
      run.dict({"roundtrip", "--text", "en.dic", "de.dic", "notes", "b.txt"});
  EXPECT_EQ(text.status, 1) << text.err;
  // The count runs over both files, one line from the folder and two from b.txt, and only the
  // first is lost.
  EXPECT_EQ(text.out,
            "notes/a.txt: line 1\n"
            "  original:    duplicate\n"
            "  translation: kopieren\n"
            "  way back:    copy\n"
            "1 of 3 lines do not come back\n");
}

TEST(Roundtrip, FileNamesReachTheTerminalEscaped) {
  DictToolRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  // The name holds an escape sequence that clears a terminal's screen, and a carriage return.
  // Written raw, it would act on the terminal instead of being read.
  run.file("\033[2J\r.txt", "duplicate\r\n");
  const testing::CommandResult plain =
      run.dict({"roundtrip", "en.dic", "de.dic", "-\033[2J\r.txt"});
  EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), "\\x1B[2J\\x0D.txt: line 1");
  const testing::CommandResult tsv =
      run.dict({"roundtrip", "--tsv", "en.dic", "de.dic", "-\033[2J\r.txt"});
  // The file column shows an escape with a single backslash, unlike the text columns, where the
  // table doubles it.
  EXPECT_NE(tsv.out.find("\n\\x1B[2J\\x0D.txt\tline 1\t"), std::string::npos) << tsv.out;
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
  // The only label in a.wsf comes back, so it cannot cause a failure itself. Status 2 keeps a run
  // that could not be done apart from status 1, which reports losses. One readable worksheet does
  // not make up for a missing one beside it.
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
