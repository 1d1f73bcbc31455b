/*
 * Checks the listing run, which writes a worksheet's label texts to a file of the same name ending
 * in .lst, and the naming rule behind it. Worksheets are built from bytes in a fresh folder and
 * listed in a child process, since a failing run may end its process. The parent then compares the
 * child's status and standard output, and the listing left in the folder. One case calls
 * write_label_line directly to reach a refused write, and the naming rule is tested in-process on
 * plain strings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "main/worksheet_runs.h"
#include "support/catalogue_bytes.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"
#include "worksheet/run_in_child.h"
#include "worksheet/worksheet.h"

namespace keyswap {
namespace {

using testing::bytes;
using testing::DEFAULT_LEADING;
using testing::end_record;
using testing::label_record;
using testing::LABEL_V16;
using testing::LABEL_V4;
using testing::read_file;
using testing::record_bytes;
using testing::version_record;
using testing::write_file;

// Lists `worksheet_name` in a child, with the catalogue the end-to-end
// tests use; status 0 when the listing run returned.
testing::ChildResult list_in_child(const testing::TempDir& dir, const std::string& worksheet_name) {
  write_file(dir.path("Keyswap.ri"), testing::test_catalogue_bytes());
  return testing::run_in_child([&] {
    // Status 3 keeps a catalogue that did not load apart from a failed listing, which gives 1.
    if (load_catalogue(dir.path("Keyswap.ri").c_str()) != CATALOGUE_OK) std::exit(3);
    if (list_worksheet(worksheet_name.c_str()) != 0) std::exit(1);
  });
}

TEST(ListLabels, ListsTheWorkedExampleByteForByte) {
  testing::TempDir dir;
  // The label record has type 0x0F and length 0x0C: five leading bytes, the six of "{copy}" and a
  // NUL make 12. Only those six reach the listing, followed by CR LF twice.
  const std::string worksheet = bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x04,                    //
                                       0x0F, 0x00, 0x0C, 0x00, 0xFF, 0x01, 0x00, 0x02, 0x00,  //
                                       0x7B, 0x63, 0x6F, 0x70, 0x79, 0x7D, 0x00,              //
                                       0x01, 0x00, 0x00, 0x00});
  write_file(dir.path("report.dat"), worksheet);
  testing::ChildResult result = list_in_child(dir, dir.path("report.dat"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(dir.path("report.lst")),
            bytes({0x7B, 0x63, 0x6F, 0x70, 0x79, 0x7D, 0x0D, 0x0A, 0x0D, 0x0A}));
  EXPECT_EQ(read_file(dir.path("report.dat")), worksheet);
}

TEST(ListLabels, WritesEachLabelTextAndTwoLineEnds) {
  struct Case {
    const char* what;
    // Kept apart from the other records so that the last case can put its own bytes where the
    // version record stands.
    std::string first;  // the first record
    std::string records;
    std::string listing;
  };
  const std::string v4 = version_record(testing::VERSION_4);
  const std::string v16 = version_record(testing::VERSION_16);
  // A carriage return already in a text stays and the line feed after it still gains one, so
  // "\r\n" is listed as "\r\r\n" before the two line ends. The body "short" is just five bytes,
  // all taken as leading bytes, so its text is empty. In the last case the version word 04 04 is
  // the start of a six-byte body; the 0F 00 00 00 after it would read as an empty label if the
  // walk began at byte 6.
  const std::vector<Case> cases = {
      {"version 4 converts to the PC code page", v4,
       label_record(LABEL_V4, "Gr\xE4\x66") + label_record(LABEL_V16, "not a label"),
       "Gr\x84\x66\r\n\r\n"},
      {"version 16 lists the bytes as stored", v16,
       label_record(LABEL_V16, "Gr\xE4\x66") + label_record(LABEL_V4, "not a label"),
       "Gr\xE4\x66\r\n\r\n"},
      {"line feeds become CR LF, % signs stay", v16,
       label_record(LABEL_V16, "50%s\n%d%%") + label_record(LABEL_V16, "\r\n"),
       "50%s\r\n%d%%\r\n\r\n\r\r\n\r\n\r\n"},
      {"empty texts, texts without NUL, bytes after the NUL", v4,
       label_record(LABEL_V4, "") + record_bytes(LABEL_V4, DEFAULT_LEADING + "no nul") +
           record_bytes(LABEL_V4, "short") + record_bytes(LABEL_V4, "") +
           label_record(LABEL_V4, "text", DEFAULT_LEADING, "trailing"),
       "\r\n\r\nno nul\r\n\r\n\r\n\r\n\r\n\r\ntext\r\n\r\n"},
      {"no labels, an empty listing", v4, record_bytes(14, std::string(13, 'n')), ""},
      // Read from where detection stopped, these bytes would be a label.
      {"the walk starts at byte 0", record_bytes(0, bytes({0x04, 0x04, 0x0F, 0x00, 0x00, 0x00})),
       "", ""},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so a listing from an earlier one cannot pass for this one's.
    testing::TempDir dir;
    write_file(dir.path("sheet.wsf"), c.first + c.records + end_record());
    testing::ChildResult result = list_in_child(dir, dir.path("sheet.wsf"));
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_EQ(read_file(dir.path("sheet.lst")), c.listing) << c.what;
  }
}

TEST(ListLabels, FailuresEndTheRunWithStatusOne) {
  const std::string first = version_record(testing::VERSION_4);
  {
    // A read failure leaves no listing behind, not even the labels before it.
    testing::TempDir dir;
    // The type 14 record is whole, with an empty body; what fails is that the file ends without an
    // end record, after a label has already been read.
    write_file(dir.path("cut.wsf"), first + label_record(LABEL_V4, "kept") + record_bytes(14, ""));
    testing::ChildResult result = list_in_child(dir, dir.path("cut.wsf"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "File Read Error\n");
    EXPECT_FALSE(testing::file_exists(dir.path("cut.lst")));
  }
  {
    // The listing cannot be created where a directory has its name.
    testing::TempDir dir;
    write_file(dir.path("sheet.wsf"), first + end_record());
    std::filesystem::create_directory(dir.path("sheet.lst"));
    testing::ChildResult result = list_in_child(dir, dir.path("sheet.wsf"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "\nNO-FILE");
  }
  {
    // Listing report.lst would truncate the worksheet being listed.
    testing::TempDir dir;
    const std::string worksheet = first + label_record(LABEL_V4, "label") + end_record();
    write_file(dir.path("report.lst"), worksheet);
    testing::ChildResult result = list_in_child(dir, dir.path("report.lst"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "\nNO-FILE");
    // The status alone would not show whether the file was emptied before the run gave up.
    EXPECT_EQ(read_file(dir.path("report.lst")), worksheet);
  }
  {
    // A listing stream that refuses writes.
    testing::TempDir dir;
    // The file must exist first, because opening with "rb" does not create it.
    write_file(dir.path("read-only"), "");
    testing::ChildResult result = testing::run_in_child([&] {
      std::FILE* listing = std::fopen(dir.path("read-only").c_str(), "rb");
      // Nothing here exits after the call, so status 1 can only come from write_label_line ending
      // the process itself.
      write_label_line(listing, "text");
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "File write Error\n");
  }
}

TEST(NameWithExtension, ReplacesOnlyTheLastComponentsExtension) {
  struct Case {
    const char* name;
    const char* listing;
  };
  // A dot counts only after the last slash, backslash or colon: "a.b\report" gains an extension,
  // while "A:report.x.y" loses just ".y". A leading dot counts too, so ".profile" becomes ".lst".
  for (const Case& c :
       {Case{"report.dat", "report.lst"}, Case{"A:report.x.y", "A:report.x.lst"},
        Case{"report.", "report.lst"}, Case{"report", "report.lst"},
        Case{"C:\\data\\report", "C:\\data\\report.lst"}, Case{"..\\report", "..\\report.lst"},
        Case{"a.b\\report", "a.b\\report.lst"}, Case{".profile", ".lst"},
        Case{"dir.d/report", "dir.d/report.lst"}, Case{"dir.d/report.wsf", "dir.d/report.lst"},
        Case{"C:", "C:.lst"}, Case{"", ".lst"}}) {
    EXPECT_EQ(name_with_extension(c.name, ".lst"), c.listing) << c.name;
  }
}

}  // namespace
}  // namespace keyswap
