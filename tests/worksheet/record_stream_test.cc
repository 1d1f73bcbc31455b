#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"
#include "worksheet/run_in_child.h"
#include "worksheet/worksheet.h"

namespace keyswap {
namespace {

using testing::bytes;
using testing::end_record;
using testing::label_record;
using testing::record_bytes;
using testing::record_header;
using testing::stream_of;
using testing::version_record;

// Restores the process-wide settings each test changes.
class RecordStream : public ::testing::Test {
 protected:
  void TearDown() override { worksheet_settings = WorksheetSettings{}; }
};

TEST(DetectWorksheetKind, ClassifiesByTheVersionWordAlone) {
  struct Case {
    std::string file;
    WorksheetKind kind;
  };
  const std::vector<Case> cases = {
      {bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x04}), KIND_VERSION_4},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x05, 0x04}), KIND_VERSION_4},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x06, 0x04}), KIND_VERSION_4},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x10}), KIND_VERSION_16},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x06}), KIND_VERSION_6},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x10}), KIND_OTHER},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x00}), KIND_OTHER},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x05}), KIND_OTHER},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x07, 0x04}), KIND_OTHER},
      // The first record's type and length play no part.
      {bytes({0x0F, 0x7F, 0xFF, 0xFF, 0x04, 0x04, 0x99}), KIND_VERSION_4},
      {bytes({0x06, 0x00, 0x00, 0x00, 0x00, 0x10}), KIND_VERSION_16},
      // Too short to hold the version word.
      {"", KIND_OTHER},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x04}), KIND_OTHER},
  };
  for (const Case& c : cases) {
    std::FILE* in = stream_of(c.file);
    EXPECT_EQ(detect_worksheet_kind(in), c.kind) << ::testing::PrintToString(c.file);
    std::fclose(in);
  }
  EXPECT_EQ(KIND_OTHER, 4);
}

TEST(SettingsForKind, VersionFourConvertsAndEverythingElseDoesNot) {
  struct Case {
    WorksheetKind kind;
    int label_type, convert, max_label;
  };
  for (const Case& c : {Case{KIND_VERSION_4, 15, 1, 239}, Case{KIND_VERSION_16, 22, 0, 511},
                        Case{KIND_OTHER, 22, 0, 511}}) {
    WorksheetSettings s = settings_for_kind(c.kind);
    EXPECT_EQ(s.label_record_type, c.label_type) << c.kind;
    EXPECT_EQ(s.convert_charset, c.convert) << c.kind;
    EXPECT_EQ(s.max_label_length, c.max_label) << c.kind;
  }
  WorksheetSettings initial;
  EXPECT_EQ(initial.label_record_type, 15);
  EXPECT_EQ(initial.convert_charset, 1);
}

std::string body_of(std::size_t length) {
  std::string body;
  for (std::size_t i = 0; i < length; ++i) body += static_cast<char>(i * 7 + 3);
  return body;
}

// Reads everything written to `out` so far.
std::string contents(std::FILE* out) {
  std::fflush(out);
  std::rewind(out);
  std::string all;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, out)) > 0) all.append(block, got);
  std::fseek(out, 0, SEEK_END);
  return all;
}

// In both kinds the record type of the other kind's labels is an ordinary
// record; long, empty and end-record bodies are copied whole.
TEST_F(RecordStream, CopiesEveryRecordButTheLabelAndStopsAfterTheEndRecord) {
  struct Case {
    WorksheetKind kind;
    std::uint16_t version, label_type, other_label_type;
  };
  for (const Case& c : {Case{KIND_VERSION_4, testing::VERSION_4, 15, 22},
                        Case{KIND_VERSION_16, testing::VERSION_16, 22, 15}}) {
    worksheet_settings = settings_for_kind(c.kind);
    const std::string label = label_record(c.label_type, "{copy}", testing::DEFAULT_LEADING, "xy");
    const std::string before = version_record(c.version) +
                               label_record(c.other_label_type, "not a label") +
                               record_bytes(14, body_of(1200)) + record_header(7, 0);
    const std::string after = record_bytes(14, body_of(13)) + record_bytes(1, "end body");
    const std::string input = before + label + after + "bytes after the end";

    std::FILE* in = stream_of(input);
    std::FILE* out = std::tmpfile();
    RecordBuffer buffer = make_record_buffer();
    ASSERT_EQ(next_label_record(in, out, buffer), 1) << c.kind;
    EXPECT_EQ(std::string(buffer.bytes.data(), buffer.length), label.substr(4));
    EXPECT_EQ(contents(out), before);
    EXPECT_EQ(std::ftell(in), static_cast<long>(before.size() + label.size()));

    ASSERT_EQ(next_label_record(in, out, buffer), 0);
    EXPECT_EQ(contents(out), before + after);
    EXPECT_EQ(std::ftell(in), static_cast<long>(before.size() + label.size() + after.size()));

    // Without an output the same records are read and dropped.
    std::rewind(in);
    buffer.length = 0;
    EXPECT_EQ(next_label_record(in, nullptr, buffer), 1);
    EXPECT_EQ(std::string(buffer.bytes.data(), buffer.length), label.substr(4));
    EXPECT_EQ(next_label_record(in, nullptr, buffer), 0);
    std::fclose(in);
    std::fclose(out);
  }
}

TEST_F(RecordStream, ReadsLabelBodiesOfAnyLengthWhole) {
  for (std::size_t length : {std::size_t{0}, std::size_t{516}, MAX_RECORD_LENGTH}) {
    const std::string body = body_of(length);
    std::FILE* in = stream_of(record_bytes(15, body) + end_record());
    RecordBuffer buffer = make_record_buffer();
    ASSERT_EQ(next_label_record(in, nullptr, buffer), 1) << length;
    EXPECT_EQ(std::string(buffer.bytes.data(), buffer.length), body);
    EXPECT_EQ(next_label_record(in, nullptr, buffer), 0);
    std::fclose(in);
  }
}

// Walks `input` to its end with the output going to `out_path`; the child
// ends through fatal_error or, after the end record, with status 0.
testing::ChildResult walk_in_child(const std::string& input, const std::string& out_path,
                                   const char* out_mode = "wb") {
  return testing::run_in_child([&] {
    std::FILE* in = stream_of(input);
    std::FILE* out = std::fopen(out_path.c_str(), out_mode);
    RecordBuffer buffer = make_record_buffer();
    while (next_label_record(in, out, buffer) == 1) {
    }
  });
}

// A body cut short shows which chunks were moved before the read fell
// short: 500 while more than 515 remain, then the rest in one piece.
TEST_F(RecordStream, ShortReadsEndTheRunKeepingWhatWasCopied) {
  const std::string first = version_record(testing::VERSION_4);
  struct Case {
    const char* what;
    std::string input;
    std::string copied;
  };
  auto cut_body = [&](std::uint16_t length, std::size_t present, std::size_t copied) {
    const std::string body = body_of(present);
    return Case{"cut body", first + record_bytes(14, length, body),
                first + record_header(14, length) + body.substr(0, copied)};
  };
  const std::vector<Case> cases = {
      cut_body(1200, 700, 500),
      cut_body(1200, 1100, 1000),
      cut_body(515, 510, 0),
      cut_body(516, 510, 500),
      cut_body(1015, 1000, 500),
      {"no end record", first + record_bytes(14, body_of(13)),
       first + record_bytes(14, body_of(13))},
      {"empty stream", "", ""},
      {"two header bytes", first + bytes({0x0E, 0x00}), first},
      {"three header bytes", first + bytes({0x0E, 0x00, 0x05}), first},
      {"cut label body", first + record_bytes(15, 12, "abcde"), first},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    const std::string out_path = dir.path("out");
    testing::ChildResult result = walk_in_child(c.input, out_path);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out, "File Read Error\n") << c.what;
    EXPECT_EQ(testing::read_file(out_path), c.copied) << c.what << " " << c.input.size();
  }
}

TEST_F(RecordStream, AShortWriteEndsTheRun) {
  testing::TempDir dir;
  const std::string out_path = dir.path("read-only");
  testing::write_file(out_path, "");
  // A stream opened for reading refuses every write.
  testing::ChildResult result =
      walk_in_child(version_record(testing::VERSION_4) + end_record(), out_path, "rb");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "File write Error\n");
}

}  // namespace
}  // namespace keyswap
