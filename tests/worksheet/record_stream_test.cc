#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"
#include "worksheet/run_in_child.h"
#include "worksheet/worksheet.h"

namespace keyswap {

// Names a kind in a failed expectation.
std::ostream& operator<<(std::ostream& out, WorksheetKind kind) {
  return out << "kind " << static_cast<int>(kind);
}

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
};

TEST(DetectWorksheetKind, ClassifiesByTheVersionWordAlone) {
  struct Case {
    std::string file;
    WorksheetKind kind;
  };
  const std::vector<Case> cases = {
      {bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x04}), WorksheetKind::version_4},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x05, 0x04}), WorksheetKind::version_4},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x06, 0x04}), WorksheetKind::version_4},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x10}), WorksheetKind::version_16},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x06}), WorksheetKind::version_6},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x10}), WorksheetKind::other},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x00, 0x00}), WorksheetKind::other},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x05}), WorksheetKind::other},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x07, 0x04}), WorksheetKind::other},
      // The first record's type and length play no part.
      {bytes({0x0F, 0x7F, 0xFF, 0xFF, 0x04, 0x04, 0x99}), WorksheetKind::version_4},
      {bytes({0x06, 0x00, 0x00, 0x00, 0x00, 0x10}), WorksheetKind::version_16},
      // Too short to hold the version word.
      {"", WorksheetKind::other},
      {bytes({0x00, 0x00, 0x02, 0x00, 0x04}), WorksheetKind::other},
  };
  for (const Case& c : cases) {
    std::FILE* in = stream_of(c.file);
    EXPECT_EQ(detect_worksheet_kind(in), c.kind) << ::testing::PrintToString(c.file);
    std::fclose(in);
  }
}

TEST(SettingsForKind, VersionFourConvertsAndEverythingElseDoesNot) {
  struct Case {
    WorksheetKind kind;
    int label_type, convert, max_label;
  };
  for (const Case& c :
       {Case{WorksheetKind::version_4, 15, 1, 239}, Case{WorksheetKind::version_16, 22, 0, 511},
        Case{WorksheetKind::other, 22, 0, 511}}) {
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

// Everything the walk has given its output so far: what it wrote to `out`
// and what it still holds.
std::string written(std::FILE* out, const RecordWalk& walk) {
  std::fflush(out);
  std::rewind(out);
  std::string all;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, out)) > 0) all.append(block, got);
  std::fseek(out, 0, SEEK_END);
  return all + walk.output->bytes;
}

std::uint64_t walked(const RecordWalk& walk) { return walk.block_offset + walk.position; }

// In both kinds the record type of the other kind's labels is an ordinary
// record; long, empty and end-record bodies are copied whole.
TEST_F(RecordStream, CopiesEveryRecordButTheLabelAndStopsAfterTheEndRecord) {
  struct Case {
    WorksheetKind kind;
    std::uint16_t version, label_type, other_label_type;
  };
  for (const Case& c : {Case{WorksheetKind::version_4, testing::VERSION_4, 15, 22},
                        Case{WorksheetKind::version_16, testing::VERSION_16, 22, 15}}) {
    const WorksheetSettings settings = settings_for_kind(c.kind);
    const std::string label = label_record(c.label_type, "{copy}", testing::DEFAULT_LEADING, "xy");
    const std::string before = version_record(c.version) +
                               label_record(c.other_label_type, "not a label") +
                               record_bytes(14, body_of(1200)) + record_header(7, 0);
    const std::string after = record_bytes(14, body_of(13)) + record_bytes(1, "end body");
    const std::string input = before + label + after + "bytes after the end";

    std::FILE* in = stream_of(input);
    std::fgetc(in);  // the walk rewinds for itself
    std::FILE* out = std::tmpfile();
    WorksheetOutput output{out, {}, {}};
    RecordWalk walk = start_walk(in, "in.wsf", &output, settings);
    std::string_view body;
    ASSERT_TRUE(next_label_record(walk, body)) << c.kind;
    EXPECT_EQ(body, label.substr(4));
    EXPECT_EQ(written(out, walk), before);
    EXPECT_EQ(walked(walk), before.size() + label.size());

    ASSERT_FALSE(next_label_record(walk, body));
    EXPECT_EQ(written(out, walk), before + after);
    EXPECT_TRUE(output.bytes.empty()) << "the end writes everything";
    EXPECT_EQ(walked(walk), before.size() + label.size() + after.size());

    // Without an output the same records are read and dropped.
    RecordWalk dropping = start_walk(in, "in.wsf", nullptr, settings);
    ASSERT_TRUE(next_label_record(dropping, body));
    EXPECT_EQ(body, label.substr(4));
    EXPECT_FALSE(next_label_record(dropping, body));
    EXPECT_EQ(dropping.output, nullptr);
    std::fclose(in);
    std::fclose(out);
  }
}

TEST_F(RecordStream, ReadsLabelBodiesOfAnyLengthWhole) {
  for (std::size_t length : {std::size_t{0}, std::size_t{516}, MAX_RECORD_LENGTH}) {
    const std::string body = body_of(length);
    std::FILE* in = stream_of(record_bytes(15, body) + end_record());
    RecordWalk walk = start_walk(in, "in.wsf", nullptr, WorksheetSettings{});
    std::string_view label;
    ASSERT_TRUE(next_label_record(walk, label)) << length;
    EXPECT_EQ(label, body);
    EXPECT_FALSE(next_label_record(walk, label));
    std::fclose(in);
  }
}

// Records of every size, labels among them, across many blocks: records
// and label bodies that straddle the end of a block come out whole and in
// order, runs of other records are copied exactly.
TEST_F(RecordStream, WalksRecordsAcrossBlockBoundaries) {
  const WorksheetSettings settings = settings_for_kind(WorksheetKind::version_4);
  std::string input = version_record(testing::VERSION_4);
  std::string expected_output = input;
  std::vector<std::string> expected_labels;
  std::uint32_t seed = 1;
  auto next = [&] { return seed = seed * 1103515245U + 12345U; };
  while (input.size() < (std::size_t{9} << 20) / 2) {
    const std::uint32_t pick = next() >> 16;
    // Mostly short records, some of the largest length, some empty.
    const std::size_t length = pick % 13 == 0  ? MAX_RECORD_LENGTH - (pick % 3)
                               : pick % 7 == 0 ? 0
                                               : (next() >> 16) % 300;
    const std::string body = body_of(length + (pick % 5));
    std::string record = record_bytes(pick % 2 == 0 ? 15 : 14, body.substr(0, length));
    if (pick % 2 == 0) {
      expected_labels.push_back(record.substr(4));
    } else {
      expected_output += record;
    }
    input += record;
  }
  input += end_record();
  expected_output += end_record();

  // Label by label, then with the labels that follow each one in the block
  // taken along with it, a few at a time, the records between them copied
  // as a caller does.
  for (const std::size_t taken : {std::size_t{0}, std::size_t{5}}) {
    // A label after the end record is not one.
    std::FILE* in = stream_of(input + record_bytes(15, "after the end") + "trailing");
    std::FILE* out = std::tmpfile();
    WorksheetOutput output{out, {}, {}};
    RecordWalk walk = start_walk(in, "in.wsf", &output, settings);
    std::string_view body;
    std::size_t labels = 0;
    std::vector<LabelSpot> spots;
    while (next_label_record(walk, body)) {
      const char* block = walk.block.data();
      spots.assign(1, LabelSpot{static_cast<std::uint32_t>(body.data() - 4 - block),
                                static_cast<std::uint32_t>(body.size())});
      if (taken > 0) take_labels_in_block(walk, spots, taken, 2 * MAX_RECORD_LENGTH);
      ASSERT_LE(spots.size(), std::max<std::size_t>(taken, 1));
      for (std::size_t i = 0; i < spots.size(); ++i) {
        if (i > 0) {
          const std::size_t copied = spots[i - 1].at + 4 + spots[i - 1].length;
          output.bytes.append(block + copied, block + spots[i].at);
        }
        ASSERT_LT(labels, expected_labels.size());
        ASSERT_EQ(std::string_view(block + spots[i].at + 4, spots[i].length),
                  expected_labels[labels])
            << "label " << labels;
        ++labels;
      }
    }
    EXPECT_EQ(labels, expected_labels.size()) << taken;
    EXPECT_EQ(written(out, walk), expected_output) << taken;
    EXPECT_EQ(walked(walk), input.size()) << taken;
    std::fclose(in);
    std::fclose(out);
  }
}

struct WalkEnd {
  testing::ChildResult result;
  std::string err;  // what the walk wrote on standard error
};

// Walks `input` to its end with the output going to `out_path`; the child
// ends through fatal_error or, after the end record, with status 0.
WalkEnd walk_in_child(const std::string& input, const std::string& out_path,
                      const std::string& err_path, const char* out_mode = "wb") {
  WalkEnd end;
  end.result = testing::run_in_child([&] {
    if (std::freopen(err_path.c_str(), "w", stderr) == nullptr) std::exit(3);
    std::FILE* in = stream_of(input);
    std::FILE* out = std::fopen(out_path.c_str(), out_mode);
    WorksheetOutput output{out, {}, {}};
    RecordWalk walk = start_walk(in, "letter.txt", &output, WorksheetSettings{});
    std::string_view body;
    while (next_label_record(walk, body)) {
    }
  });
  end.err = testing::read_file(err_path);
  return end;
}

// A stream that runs out inside a record, or before its end record, ends
// the run with "File Read Error"; standard error says where it broke, and
// whether the file began as a worksheet does. The
// records before the broken one reach the output whole.
TEST_F(RecordStream, AStreamCutShortEndsTheRunAndSaysWhere) {
  const std::string first = version_record(testing::VERSION_4);
  const std::string hint =
      "; not a worksheet? text files are translated with keyswap -letter.txt ...\n";
  struct Case {
    const char* what;
    std::string input;
    std::string copied;
    std::string reason;
  };
  auto cut_body = [&](std::uint16_t length, std::size_t present) {
    return Case{"cut body", first + record_bytes(14, length, body_of(present)), first,
                "record at byte 6 runs past the end of the file"};
  };
  const std::vector<Case> cases = {
      cut_body(1200, 700),
      cut_body(515, 510),
      cut_body(MAX_RECORD_LENGTH, 0),
      {"no end record", first + record_bytes(14, body_of(13)),
       first + record_bytes(14, body_of(13)), "the file ends at byte 23 before its end record"},
      {"empty stream", "", "", "the file ends at byte 0 before its end record"},
      {"two header bytes", first + bytes({0x0E, 0x00}), first,
       "record at byte 6 runs past the end of the file"},
      {"three header bytes", first + bytes({0x0E, 0x00, 0x05}), first,
       "record at byte 6 runs past the end of the file"},
      {"cut label body", first + record_bytes(15, 12, "abcde"), first,
       "record at byte 6 runs past the end of the file"},
      {"text file", "Dear Sir,\nthe figures", "", "record at byte 0 runs past the end of the file"},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    WalkEnd end = walk_in_child(c.input, dir.path("out"), dir.path("err"));
    EXPECT_EQ(end.result.status, 1) << c.what;
    EXPECT_EQ(end.result.out, "File Read Error\n") << c.what;
    // What begins as a worksheet does is a worksheet cut short; anything
    // else may be a text file given without its "-".
    const bool worksheet = c.input.compare(0, first.size(), first) == 0;
    EXPECT_EQ(end.err, "keyswap: cannot read worksheet 'letter.txt': " + c.reason +
                           (worksheet ? "; the worksheet is cut short\n" : hint))
        << c.what;
    EXPECT_EQ(testing::read_file(dir.path("out")), c.copied) << c.what;
  }
}

TEST_F(RecordStream, AnInputThatCannotBeRewoundIsRefused) {
  testing::TempDir dir;
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  std::FILE* in = ::fdopen(pipe_ends[0], "rb");
  ::close(pipe_ends[1]);
  const std::string err_path = dir.path("err");
  testing::ChildResult result = testing::run_in_child([&] {
    if (std::freopen(err_path.c_str(), "w", stderr) == nullptr) std::exit(3);
    start_walk(in, "-", nullptr, WorksheetSettings{});
  });
  std::fclose(in);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "File Read Error\n");
  EXPECT_EQ(
      testing::read_file(err_path),
      "keyswap: cannot read worksheet '-': a worksheet must be a file that can be read twice\n");
}

TEST_F(RecordStream, AShortWriteEndsTheRun) {
  testing::TempDir dir;
  const std::string out_path = dir.path("read-only");
  testing::write_file(out_path, "");
  // A stream opened for reading refuses every write.
  WalkEnd end = walk_in_child(version_record(testing::VERSION_4) + end_record(), out_path,
                              dir.path("err"), "rb");
  EXPECT_EQ(end.result.status, 1);
  EXPECT_EQ(end.result.out, "File write Error\n");
}

}  // namespace
}  // namespace keyswap
