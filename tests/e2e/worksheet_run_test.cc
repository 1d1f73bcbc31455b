// The worksheet runs, end to end: translation and listing, with every file
// they leave compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

using Files = std::map<std::string, std::string>;

// Here the keyword has no brace, so it matches the word inside {copy} and the braces stay as they
// are. The replacement is four letters longer, which shows in the record lengths below.
const std::string FROM = "copy\r\n";
const std::string TO = "kopieren\r\n";

// The three-record worksheet: version word 0x0404, the label {copy}, end.
const std::string SMALL_V4 = bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x04,  //
                                    0x0F, 0x00, 0x0C, 0x00, 0xFF, 0x01, 0x00, 0x02,
                                    0x00, 0x7B, 0x63, 0x6F, 0x70, 0x79, 0x7D, 0x00,  //
                                    0x01, 0x00, 0x00, 0x00});

// Puts both dictionaries beside the given files, also for listing runs, which do not name them.
// Expected folders therefore go through with_inputs, which adds the same two.
void add_files(const KeyswapRun& run, const Files& files) {
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  for (const auto& [name, content] : files) run.file(name, content);
}

// Takes its map by value and hands back the extended copy. emplace keeps an entry that is already
// there, so a test that lists its own en.dic or de.dic keeps that content.
Files with_inputs(Files files) {
  files.emplace("en.dic", FROM);
  files.emplace("de.dic", TO);
  return files;
}

TEST(WorksheetRun, TranslatesTheWorkedExampleByteForByte) {
  KeyswapRun run;
  add_files(run, {{"report.wsf", SMALL_V4}});
  CommandResult result = run.run({"report.wsf", "out.wsf", "en.dic", "de.dic"});
  EXPECT_EQ(result.out, BANNER);
  EXPECT_EQ(result.status, 0);
  // The label's length word grows from 0x0C to 0x10: 12 bytes plus the 4 that kopieren adds to
  // copy. The five bytes before the text, the closing NUL and the other two records stay the same.
  std::string expected = bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x04,  //
                                0x0F, 0x00, 0x10, 0x00, 0xFF, 0x01, 0x00, 0x02, 0x00, 0x7B,
                                0x6B, 0x6F, 0x70, 0x69, 0x65, 0x72, 0x65, 0x6E, 0x7D, 0x00,  //
                                0x01, 0x00, 0x00, 0x00});
  EXPECT_EQ(run.files(), with_inputs({{"report.wsf", SMALL_V4}, {"out.wsf", expected}}));
}

TEST(WorksheetRun, ListsTheWorkedExampleByteForByte) {
  KeyswapRun run;
  add_files(run, {{"report.dat", SMALL_V4}});
  // A single argument asks for a listing. Its name is the input's with the extension replaced, so
  // report.dat gives report.lst, and the label is listed untranslated.
  CommandResult result = run.run({"report.dat"});
  EXPECT_EQ(result.out, BANNER);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(run.files(), with_inputs({{"report.dat", SMALL_V4}, {"report.lst", "{copy}\r\n\r\n"}}));
}

TEST(WorksheetRun, VersionDecidesLabelTypeAndCharacterSet) {
  // The same records under three version words: only the version-4 file
  // takes type 15 as its labels and lists 0xE4 as the PC code 0x84.
  std::string labels =
      label_record(LABEL_V4, "{copy} \xE4") + label_record(LABEL_V16, "{copy} \xE4");
  struct Case {
    std::uint16_t version;
    std::string translated;
    std::string listing;
  };
  // Version word 0x0000 behaves as VERSION_16 does. In each case one of the two labels is
  // translated and listed, and the other is copied unchanged. The translated worksheet keeps 0xE4
  // under all three versions; the change to 0x84 belongs to the listing.
  const std::vector<Case> cases = {
      {VERSION_4,
       label_record(LABEL_V4, "{kopieren} \xE4") + label_record(LABEL_V16, "{copy} \xE4"),
       "{copy} \x84\r\n\r\n"},
      {VERSION_16,
       label_record(LABEL_V4, "{copy} \xE4") + label_record(LABEL_V16, "{kopieren} \xE4"),
       "{copy} \xE4\r\n\r\n"},
      {0x0000, label_record(LABEL_V4, "{copy} \xE4") + label_record(LABEL_V16, "{kopieren} \xE4"),
       "{copy} \xE4\r\n\r\n"},
  };
  for (const Case& c : cases) {
    std::string input = version_record(c.version) + labels + end_record();
    KeyswapRun run;
    add_files(run, {{"in.wsf", input}});
    // Both runs share one folder and are checked together below, so the listing run must also
    // leave out.wsf and the input alone.
    EXPECT_EQ(run.run({"in.wsf", "out.wsf", "en.dic", "de.dic"}).status, 0);
    EXPECT_EQ(run.run({"in.wsf"}).status, 0);
    EXPECT_EQ(run.files(),
              with_inputs({{"in.wsf", input},
                           {"out.wsf", version_record(c.version) + c.translated + end_record()},
                           {"in.lst", c.listing}}))
        << "version " << c.version;
  }
}

TEST(WorksheetRun, FilesThatCannotBeOpenedOrAreRefused) {
  std::string v6 = version_record(VERSION_6) + label_record(LABEL_V4, "copy") + end_record();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Each row has one thing wrong, so the message can be tied to it. The version-6 sheet opens but
  // is refused, with the same text for translation and listing.
  const std::vector<Case> cases = {
      {{"absent.wsf"}, BANNER + NO_INPUT},
      {{"absent.wsf", "out.wsf", "en.dic", "de.dic"}, BANNER + NO_INPUT},
      {{"v6.wsf"}, BANNER + UNSUPPORTED},
      {{"v6.wsf", "out.wsf", "en.dic", "de.dic"}, BANNER + UNSUPPORTED},
      {{"in.wsf", "no/such/dir/out.wsf", "en.dic", "de.dic"}, BANNER + NO_FILE},
      {{"in.wsf", "out.wsf", "absent.dic", "de.dic"}, BANNER + NO_FILE},
      {{"in.wsf", "out.wsf", "en.dic", "absent.dic"}, BANNER + NO_FILE},
      // The listing of blocked.wsf would be blocked.lst, which is a directory.
      {{"blocked.wsf"}, BANNER + NO_FILE},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    add_files(run, {{"in.wsf", SMALL_V4}, {"v6.wsf", v6}, {"blocked.wsf", SMALL_V4}});
    ::mkdir(run.dir.path("blocked.lst").c_str(), 0755);
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, 1) << ::testing::PrintToString(c.args);
    // Nothing is created, not even an empty output.
    const Files expected =
        with_inputs({{"in.wsf", SMALL_V4}, {"v6.wsf", v6}, {"blocked.wsf", SMALL_V4}});
    // files() leaves out directories, so blocked.lst is not expected here although it was made
    // above.
    EXPECT_EQ(run.files(), expected) << ::testing::PrintToString(c.args);
  }
}

TEST(WorksheetRun, RefusesToOverwriteWhatItReads) {
  // The last row has one argument: the listing name made from report.lst is report.lst again, so
  // the listing would replace the worksheet it is made from. The rows before it reach the input by
  // name, path, hard link and symbolic link, or name a dictionary.
  const std::vector<std::vector<std::string>> cases = {
      {"in.wsf", "in.wsf", "en.dic", "de.dic"},
      {"in.wsf", "./in.wsf", "en.dic", "de.dic"},
      {"in.wsf", "hard.wsf", "en.dic", "de.dic"},
      {"in.wsf", "soft.wsf", "en.dic", "de.dic"},
      {"in.wsf", "en.dic", "en.dic", "de.dic"},
      {"in.wsf", "de.dic", "en.dic", "de.dic"},
      {"report.lst"},
  };
  for (const auto& args : cases) {
    KeyswapRun run;
    add_files(run, {{"in.wsf", SMALL_V4}, {"report.lst", SMALL_V4}});
    ASSERT_EQ(::link(run.dir.path("in.wsf").c_str(), run.dir.path("hard.wsf").c_str()), 0);
    ASSERT_EQ(::symlink("in.wsf", run.dir.path("soft.wsf").c_str()), 0);
    // The snapshot includes the links just made. Comparing it after the run shows that the refusal
    // came before the input, reached by whichever name, was changed.
    Files before = run.files();
    CommandResult result = run.run(args);
    EXPECT_EQ(result.out, BANNER + NO_FILE) << ::testing::PrintToString(args);
    EXPECT_EQ(result.status, 1) << ::testing::PrintToString(args);
    EXPECT_EQ(run.files(), before) << ::testing::PrintToString(args);
  }
}

TEST(WorksheetRun, WorksheetWithoutEndRecord) {
  // A run that fails leaves no output and no listing, not even in part.
  std::string cut = version_record(VERSION_4) + label_record(LABEL_V4, "{copy}") +
                    record_bytes(14, "\x01\x02\x03");
  KeyswapRun run;
  add_files(run, {{"cut.wsf", cut}});
  // The records before the cut are whole and the label could be translated, so the failure comes
  // after there is something to write. Reaching the end of the file does not count as an end
  // record.
  CommandResult translated = run.run({"cut.wsf", "out.wsf", "en.dic", "de.dic"});
  EXPECT_EQ(translated.out, BANNER + "File Read Error\n");
  EXPECT_EQ(translated.status, 1);
  CommandResult listed = run.run({"cut.wsf"});
  EXPECT_EQ(listed.out, BANNER + "File Read Error\n");
  EXPECT_EQ(listed.status, 1);
  // Checked once after both runs: neither out.wsf nor cut.lst may be there.
  EXPECT_EQ(run.files(), with_inputs({{"cut.wsf", cut}}));
}

TEST(WorksheetRun, EmptyDictionaryGivesTheInputBack) {
  // Labels without a replacement come back byte for byte, also the bytes
  // the character set tables would not carry there and back; bytes after the
  // end record are not copied.
  std::string input = version_record(VERSION_4) +
                      label_record(LABEL_V4, "\x80\x06\xD7 plain", DEFAULT_LEADING, "tail") +
                      record_bytes(14, std::string(1200, '\x7F')) + label_record(LABEL_V4, "") +
                      end_record();
  KeyswapRun run;
  // The extra bytes are added to the file alone, while input stops at the end record. The
  // comparison below thus shows both that they are dropped and that everything before them is
  // kept. One empty file serves as both dictionaries.
  add_files(run, {{"in.wsf", input + "after the end"}, {"empty.dic", ""}});
  CommandResult result = run.run({"in.wsf", "out.wsf", "empty.dic", "empty.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(run.read("out.wsf"), input);
}

TEST(WorksheetRun, ReplacementWithNulDoesNotSplitALabel) {
  // A NUL inside a to-line would otherwise end the label text early and
  // turn the rest of the replacement into bytes after the text.
  KeyswapRun run;
  std::string input = version_record(VERSION_16) + label_record(LABEL_V16, "copy") + end_record();
  run.file("in.wsf", input);
  run.file("f.dic", "copy\n");
  // The length 7 keeps the bytes after the NUL in the file; the bare literal would stop at ko. The
  // replacement in force is then ko, the part before the NUL.
  run.file("t.dic", std::string("ko\0pie\n", 7));
  CommandResult result = run.run({"in.wsf", "out.wsf", "f.dic", "t.dic"});
  EXPECT_EQ(result.out, BANNER);
  EXPECT_EQ(result.status, 0);
  // The whole file is compared, so the record's length word counts too. Had the NUL and pie been
  // carried along, the label would be four bytes longer than this one.
  EXPECT_EQ(run.read("out.wsf"),
            version_record(VERSION_16) + label_record(LABEL_V16, "ko") + end_record());
}

}  // namespace
}  // namespace keyswap::testing
