// What keyswap-dict shows a person, end to end: code-page text in the
// reader's letters (and escaped where the reader's set lacks it), no
// control byte from a file on the terminal, what coverage counts as left,
// and folders walked as keyswap-batch walks them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dictionary_tool/tool_run.h"
#include "support/worksheet_bytes.h"

namespace keyswap {
namespace {

using testing::CommandResult;
using testing::DictToolRun;
using Rows = std::vector<std::vector<std::string>>;

// In the worksheet set of version-4 worksheets ö is 0xF6, ß 0xDF, é 0xE9;
// in code page 850, where the dictionaries are, 0x94, 0xE1, 0x82.
void write_german_fixture(const DictToolRun& tool) {
  // The third line repeats the first in both dictionaries, which gives check a duplicate to report
  // whichever of the two holds the keywords.
  tool.file("en.dic", "size\r\nreturn\r\nsize\r\n");
  tool.file("de.dic",
            "Gr\x94\xE1"
            "e\r\nzur\x81"
            "ck\r\nGr\x94\xE1"
            "e\r\n");
  // The version record is record 1, so the labels are records 2 to 5. The first and the last hold
  // keywords; the other two hold an accented text and cell references that must stay as they are.
  tool.file("v4.wsf", testing::version_record(testing::VERSION_4) +
                          testing::label_record(testing::LABEL_V4, "'size") +
                          testing::label_record(testing::LABEL_V4, "'Pr\xE9vision Andr\xE9") +
                          testing::label_record(testing::LABEL_V4, "'A1..B5 $B$7 AA12 2026") +
                          testing::label_record(testing::LABEL_V4, "'size of return") +
                          testing::end_record());
}

CommandResult run_in_locale(const DictToolRun& tool, const std::vector<std::string>& args,
                            const std::string& locale) {
  testing::CommandOptions options;
  options.directory = tool.dir.root;
  // LC_ALL overrides the other locale variables, so the tool's language, character set and number
  // format follow from this one value.
  options.environment["LC_ALL"] = locale;
  return testing::run_command(KEYSWAP_DICT_TOOL, args, options);
}

TEST(ReaderViews, CodePage850TextReadsAsLettersInEveryView) {
  DictToolRun tool;
  write_german_fixture(tool);
  const CommandResult preview = tool.dict({"preview", "en.dic", "de.dic", "v4.wsf"});
  EXPECT_EQ(preview.status, 0) << preview.err;
  // Labels that stay the same are not listed but still count in the total, hence 2 of 4. The
  // dictionary's 0x94 and 0xE1 come out as the UTF-8 for ö and ß, and the arrow is UTF-8 as well.
  EXPECT_EQ(preview.out,
            "record 2, cell B3\n- 'size\n+ '[size\xE2\x86\x92Gr\xC3\xB6\xC3\x9F"
            "e]\n"
            "record 5, cell B3\n- 'size of return\n"
            "+ '[size\xE2\x86\x92Gr\xC3\xB6\xC3\x9F"
            "e] of [return\xE2\x86\x92zur\xC3\xBC"
            "ck]\n"
            "2 of 4 labels would change\n");

  // The translation back: the German keywords as the dictionary writes
  // them, in the table and the tab-separated one.
  tool.file("v4.wsf", testing::version_record(testing::VERSION_4) +
                          testing::label_record(testing::LABEL_V4,
                                                "'Gr\xF6\xDF"
                                                "e") +
                          testing::end_record());
  // The dictionaries change places, so the German one now holds the keywords. The label's ö is
  // 0xF6 and the keyword's 0x94: they match only if both are brought to the same characters first.
  const CommandResult table = tool.dict({"coverage", "de.dic", "en.dic", "v4.wsf"});
  EXPECT_NE(table.out.find("     1  Gr\xC3\xB6\xC3\x9F"
                           "e           1\n"),
            std::string::npos)
      << table.out;
  EXPECT_NE(table.out.find("     2  zur\xC3\xBC"
                           "ck\n"),
            std::string::npos)
      << table.out;
  const CommandResult tsv = tool.dict({"coverage", "--tsv", "de.dic", "en.dic", "v4.wsf"});
  EXPECT_EQ(testing::tsv_table(tsv.out, "line\tkeyword\treplaced"), (Rows{{"1",
                                                                           "Gr\xC3\xB6\xC3\x9F"
                                                                           "e",
                                                                           "1"}}));

  // check quotes the entries as they read once it knows the code page.
  const CommandResult check = tool.dict({"check", "--charset=850", "de.dic", "en.dic"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("keyword 'gr\xC3\xB6\xC3\x9F"
                           "e' is the same as on line 1"),
            std::string::npos)
      << check.out;
  // Without --charset the bytes above 0x7F have no known meaning, so they are shown as escapes.
  const CommandResult unknown = tool.dict({"check", "de.dic", "en.dic"});
  EXPECT_NE(unknown.out.find("'gr\\x94\\xE1"
                             "e'"),
            std::string::npos)
      << unknown.out;

  // A reader whose set has no ö is shown the bytes, and an arrow it has.
  tool.file("v4.wsf", testing::version_record(testing::VERSION_4) +
                          testing::label_record(testing::LABEL_V4, "'size") +
                          testing::end_record());
  const CommandResult ascii = run_in_locale(tool, {"preview", "en.dic", "de.dic", "v4.wsf"}, "C");
  // The C locale has neither ö nor the arrow. The arrow becomes '->', and the escapes show the
  // dictionary's own bytes, 0x94 and 0xE1, rather than their UTF-8 form.
  EXPECT_EQ(ascii.out,
            "record 2, cell B3\n- 'size\n+ '[size->Gr\\x94\\xE1"
            "e]\n1 of 1 labels would change\n");
}

TEST(ReaderViews, RoundtripShowsTheWayThereInTheReadersLetters) {
  DictToolRun tool;
  // Both keywords share the replacement 'Größe', so the way back cannot tell 'big' from 'size'.
  // The label does not return as it was, and the run ends with status 1.
  tool.file("en.dic", "size\r\nbig\r\n");
  tool.file("de.dic",
            "Gr\x94\xE1"
            "e\r\nGr\x94\xE1"
            "e\r\n");
  tool.file("v4.wsf", testing::version_record(testing::VERSION_4) +
                          testing::label_record(testing::LABEL_V4, "'big") + testing::end_record());
  const CommandResult trip = tool.dict({"roundtrip", "en.dic", "de.dic", "v4.wsf"});
  EXPECT_EQ(trip.status, 1);
  // The translation is the step between, and it is shown in letters just as preview shows it.
  EXPECT_NE(trip.out.find("  translation: 'Gr\xC3\xB6\xC3\x9F"
                          "e\n"),
            std::string::npos)
      << trip.out;
}

TEST(ReaderViews, GermanFiguresAreGroupedInTheTableAndNotInTheTsv) {
  DictToolRun tool;
  tool.file("en.dic", "x\n");
  tool.file("de.dic", "y\n");
  std::string lines;
  // 1234 lines make a count of four digits, the shortest that takes a thousands separator.
  for (int i = 0; i < 1234; ++i) lines += "x\n";
  tool.file("lines.txt", lines);
  // The leading '-' marks lines.txt as a text file, whose lines are counted as labels.
  const std::vector<std::string> args = {"coverage", "en.dic", "de.dic", "-lines.txt"};
  const CommandResult german = run_in_locale(tool, args, "de_DE.UTF-8");
  // Without the locale the figures come out ungrouped, so the point is looked for before the
  // German table is compared. GTEST_SKIP leaves the test at once.
  if (german.out.find("1.234") == std::string::npos) {
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (Debian: apt-get install locales, "
                    "then enable de_DE.UTF-8 in /etc/locale.gen and run locale-gen)";
  }
  // The table for a person is German throughout, its figures grouped.
  EXPECT_NE(german.out.find("  -lines.txt           1.234     1.234        1.234            0  "
                            "nichts \xC3\xBC"
                            "brig\n"),
            std::string::npos)
      << german.out;
  // Run in the same German locale, yet the figures stay bare digits and the state stays in
  // English, so programs can read the table in any locale.
  const CommandResult tsv =
      run_in_locale(tool, {"coverage", "--tsv", "en.dic", "de.dic", "-lines.txt"}, "de_DE.UTF-8");
  EXPECT_NE(tsv.out.find("-lines.txt\t1234\t1234\t1234\t0\tnothing left\n"), std::string::npos)
      << tsv.out;
}

TEST(ReaderViews, NoControlByteFromAFileReachesTheTerminal) {
  // A title set, a screen cleared, a C1 control sequence introducer.
  DictToolRun tool;
  tool.file("en.dic", "total\n");
  tool.file("de.dic", "Summe\n");
  // The introducer comes both as the bare byte 0x9B and as its UTF-8 form, and 0x7F stands for
  // DEL. The literal is split after \x9B because the 3 and the 1 that follow are hex digits.
  const std::string payloads =
      "\x1B]0;owned\x07 \x1B[2J \x9B"
      "31m \xC2\x9B \x7F total\n";
  tool.file("evil.txt", payloads);
  // The same bytes as a label, without the final line end, which belongs to the text file and not
  // to the text.
  tool.file("evil.wsf",
            testing::version_record(testing::VERSION_16) +
                testing::label_record(testing::LABEL_V16, payloads.substr(0, payloads.size() - 1)) +
                testing::end_record());
  // Each control byte turns into a backslash escape while the printable text around it stays
  // readable, so 'owned' and '[2J' are still seen.
  const std::string shown = "\\x1B]0;owned\\x07 \\x1B[2J \\x9B31m \\xC2\\x9B \\x7F ";
  for (const std::string& input : {std::string("-evil.txt"), std::string("evil.wsf")}) {
    SCOPED_TRACE(input);
    const CommandResult preview = tool.dict({"preview", "en.dic", "de.dic", input});
    EXPECT_EQ(preview.status, 0) << preview.err;
    for (char c : preview.out) {
      // The cast matters where char is signed: 0x9B would be negative there and fail the
      // comparison with 0x20 for the wrong reason.
      const auto byte = static_cast<unsigned char>(c);
      // Bytes above 0x7F may pass, as the arrow between a keyword and its replacement is E2 86 92
      // in UTF-8. 0x9B is refused wherever it stands.
      EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F && byte != 0x9B)) << int{byte};
    }
    EXPECT_NE(preview.out.find("- " + shown), std::string::npos) << preview.out;
  }
  // A file's name heads check's lines as the other views show names.
  tool.file("\x1B[2J.dic", "total\ntotal \n");
  // The dictionary's own name holds the escape character, and its second line, 'total' with a
  // trailing blank, gives check something to report under that name.
  const CommandResult check = tool.dict({"check", "\x1B[2J.dic", "de.dic"});
  EXPECT_EQ(check.status, 1) << check.err;
  EXPECT_EQ(check.out.find('\x1B'), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("\\x1B[2J.dic:2: "), std::string::npos) << check.out;
}

TEST(ReaderViews, ALabelIsLeftOnlyWhileItHoldsAnUntranslatedWord) {
  DictToolRun tool;
  tool.file("en.dic", "total\nsize\n");
  tool.file("de.dic",
            "Summe\nGr\x94\xE1"
            "e\n");
  // Builds a worksheet with one label record for each text given, between the version record and
  // the end record.
  const auto sheet = [](const std::vector<std::string>& labels) {
    std::string bytes = testing::version_record(testing::VERSION_4);
    for (const std::string& label : labels)
      bytes += testing::label_record(testing::LABEL_V4, label);
    return bytes + testing::end_record();
  };
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    std::string row;  // labels, changed, replacements, left, state
  };
  // A label is left when it still holds a word, not merely when it is unchanged. In half.wsf
  // 'total 12' is changed and its 12 is no word, so 'Prévision' is the one label left. In
  // numbers.wsf nothing is changed and nothing is left either.
  const std::vector<Case> cases = {
      {"numbers.wsf", {"'2026", "'A1..B5", "'$B$7 AA12 b7"}, "3\t0\t0\t0\tnothing left"},
      {"new.wsf", {"'Region", "'2026"}, "2\t0\t0\t1\tnot started"},
      {"half.wsf", {"'total 12", "'Pr\xE9vision"}, "2\t1\t1\t1\tpartly done"},
      {"done.wsf", {"'total", "'size A1"}, "2\t2\t2\t0\tnothing left"},
  };
  std::vector<std::string> args = {"coverage", "--tsv", "en.dic", "de.dic"};
  for (const Case& c : cases) {
    tool.file(c.name, sheet(c.labels));
    args.push_back(c.name);
  }
  // One run covers the four worksheets, so the word table checked at the end counts over them
  // together.
  const CommandResult tsv = tool.dict(args);
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  for (const Case& c : cases) {
    // The line end before the name and the tab after it tie the match to a whole row.
    EXPECT_NE(tsv.out.find(std::string("\n") + c.name + "\t" + c.row + "\n"), std::string::npos)
        << c.name << "\n"
        << tsv.out;
  }
  // An accented word stays whole; numbers and references are no words.
  EXPECT_EQ(testing::tsv_table(tsv.out, "word\tcount"),
            (Rows{{"pr\xC3\xA9vision", "1"}, {"region", "1"}}));
}

// A folder of worksheets with a text file, a symbolic link and a folder
// within, as keyswap-batch walks it.
void write_folder(const DictToolRun& tool) {
  // Creates dir along with dir/sub, so both are there for the files below.
  std::filesystem::create_directories(tool.path("dir/sub"));
  tool.file("en.dic", "total\nif\n");
  tool.file("de.dic", "Summe\nwenn\n");
  tool.file("dir/b.wsf", testing::version_record(testing::VERSION_4) +
                             testing::label_record(testing::LABEL_V4, "'total") +
                             testing::label_record(testing::LABEL_V4, "'if total then") +
                             testing::end_record());
  // Another worksheet version than dir/b.wsf, so the walk meets both kinds in one run.
  tool.file("dir/sub/a.wsf", testing::version_record(testing::VERSION_16) +
                                 testing::label_record(testing::LABEL_V16, "'nothing") +
                                 testing::label_record(testing::LABEL_V16, "'if") +
                                 testing::end_record());
  tool.file("dir/notes.txt", "total\n");
  // The target is relative to the folder that holds the link, so it names dir/b.wsf. A failed
  // assertion leaves this helper alone, and the calling test goes on.
  ASSERT_EQ(::symlink("b.wsf", tool.path("dir/link.wsf").c_str()), 0);
}

TEST(ReaderViews, FoldersAreWalkedAsKeyswapBatchWalksThem) {
  DictToolRun tool;
  write_folder(tool);
  testing::CommandOptions options;
  options.directory = tool.dir.root;
  const CommandResult batch =
      testing::run_command(std::string(KEYSWAP_BIN_DIR) + "/keyswap-batch",
                           {"-n", "-q", "--report=r.tsv", "en.dic", "de.dic", "dir"}, options);
  ASSERT_EQ(batch.status, 0) << batch.err;
  Rows expected;
  // The header given is just the start of the table's header line: the rows carry further columns,
  // as row[3] and row[4] show.
  for (const auto& row : testing::tsv_table(tool.read("r.tsv"), "path\tstatus\tlabels")) {
    // Files the batch passed over have a row too. Dropping them leaves the worksheets it read,
    // with path, labels and the two counts after them.
    if (row[1] != "passed-over") expected.push_back({row[0], row[2], row[3], row[4]});
  }
  // Two worksheets, dir/b.wsf and dir/sub/a.wsf: the text file and the symbolic link are not among
  // them. Without this check two empty lists could agree further down.
  ASSERT_EQ(expected.size(), 2u) << tool.read("r.tsv");

  const CommandResult tsv = tool.dict({"coverage", "--tsv", "en.dic", "de.dic", "dir"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  Rows covered;
  for (const auto& row : testing::tsv_table(tsv.out, "file\tlabels\tchanged\treplacements")) {
    // The row of sums has no counterpart in the batch report. The status column is missing here,
    // so labels stand at index 1 instead of 2.
    if (row[0] != "total") covered.push_back({row[0], row[1], row[2], row[3]});
  }
  // The vectors are compared in order, so the two programs must agree on the order of the walk as
  // well as on the counts.
  EXPECT_EQ(covered, expected);

  // The page groups the files by folder and breaks their names at '/'.
  ASSERT_EQ(tool.dict({"coverage", "--html=page.html", "en.dic", "de.dic", "dir"}).status, 0);
  const std::string page = tool.read("page.html");
  // The heading has a place to break after each slash, so a long path can wrap between folders.
  EXPECT_NE(page.find("<h3>dir/<wbr>sub/<wbr></h3>"), std::string::npos);
  EXPECT_NE(page.find(">dir/<wbr>sub/<wbr>a.wsf</span>"), std::string::npos);
  EXPECT_NE(page.find("id=\"file-filter\""), std::string::npos);

  const CommandResult preview = tool.dict({"preview", "en.dic", "de.dic", "dir"});
  EXPECT_EQ(preview.status, 0) << preview.err;
  // With a folder given, each record is headed by its file's name. The label 'nothing' in a.wsf is
  // unchanged, which gives 3 of 4 labels.
  EXPECT_EQ(preview.out,
            "dir/b.wsf: record 2, cell B3\n- 'total\n+ '[total\xE2\x86\x92Summe]\n"
            "dir/b.wsf: record 3, cell B3\n- 'if total then\n"
            "+ '[if\xE2\x86\x92wenn] [total\xE2\x86\x92Summe] then\n"
            "dir/sub/a.wsf: record 3, cell B3\n- 'if\n+ '[if\xE2\x86\x92wenn]\n"
            "3 of 4 labels would change in 2 files\n");

  // With --text every regular file is a text file.
  std::filesystem::remove_all(tool.path("dir/sub"));
  // The worksheet goes because --text would read it as text like the rest. The link to it goes
  // too, which leaves notes.txt and the new dir/more/x.txt.
  std::filesystem::remove(tool.path("dir/b.wsf"));
  std::filesystem::remove(tool.path("dir/link.wsf"));
  std::filesystem::create_directories(tool.path("dir/more"));
  tool.file("dir/more/x.txt", "if\nnothing\n");
  const CommandResult text = tool.dict({"coverage", "--tsv", "--text", "en.dic", "de.dic", "dir"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The names come out with the '-' that marks a text file, and lines count as labels: x.txt has
  // two, of which 'if' is changed and 'nothing' is left. The total row adds up the files, 2 and 1
  // giving 3.
  EXPECT_EQ(testing::tsv_table(text.out, "file\tlabels\tchanged\treplacements"),
            (Rows{{"-dir/more/x.txt", "2", "1", "1", "1", "partly done"},
                  {"-dir/notes.txt", "1", "1", "1", "0", "nothing left"},
                  {"total", "3", "2", "2", "1", "partly done"}}));
}

}  // namespace
}  // namespace keyswap
