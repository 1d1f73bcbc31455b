// Where keyswap-batch puts each output, and what its lines say.
#include "batch_tool/batch_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch_tool/batch_report.h"
#include "batch_tool/batch_results.h"

namespace keyswap {
namespace {

// The compact list gives back each file's paths, identity and listing error
// as they were added, whichever way it was found.
TEST(BatchFiles, TheListGivesBackEveryFileAsAdded) {
  BatchList list;
  list.mode = BatchMode::output_dir;
  list.output_dir = "out";
  // One folder is given without a slash at its end and one with it, as joining a name must yield
  // exactly one slash either way: "in/a.wsf" and "in/sub/b.wsf".
  list.folders = {"in", "in/sub/"};
  struct stat status {};
  status.st_dev = 7;
  status.st_ino = 42;
  status.st_size = 1234;
  // A file found in a folder is added with that folder's index in the list, one named on the
  // command line with NOT_IN_FOLDER. The status may be null, and the file then comes back as not
  // existing.
  add_listed_file(list, NOT_IN_FOLDER, "named.wsf", &status);
  add_listed_file(list, 0, "a.wsf", nullptr);
  add_listed_file(list, 1, "b.wsf", &status);
  add_listed_file(list, NOT_IN_FOLDER, "unreadable", nullptr);
  // Listing errors are kept apart from the files, each with the index of its file; 3 is the entry
  // "unreadable" added just above.
  list.list_errors.emplace_back(3, "cannot read folder: denied");
  add_listed_file(list, 1, "", nullptr);  // an empty name stays its own entry

  const BatchFile named = batch_file(list, 0);
  EXPECT_EQ(named.input, "named.wsf");
  EXPECT_EQ(named.output, "out/named.wsf");
  EXPECT_TRUE(named.named);
  EXPECT_TRUE(named.exists);
  EXPECT_EQ(named.identity.inode, 42u);
  EXPECT_EQ(named.size, 1234u);
  const BatchFile found = batch_file(list, 1);
  EXPECT_EQ(found.input, "in/a.wsf");
  EXPECT_FALSE(found.named);
  EXPECT_FALSE(found.exists);
  EXPECT_EQ(batch_file(list, 2).input, "in/sub/b.wsf");
  EXPECT_EQ(batch_file(list, 2).output, "out/in/sub/b.wsf");
  EXPECT_EQ(batch_file(list, 3).list_error, "cannot read folder: denied");
  // A file without a listing error of its own gives an empty text, not that of a neighbour.
  EXPECT_EQ(batch_file(list, 2).list_error, "");
  // With an empty name the input is the folder's own path, unchanged.
  EXPECT_EQ(batch_file(list, 4).input, "in/sub/");
}

// Files on several devices, in any order, each come back with their own
// device and inode, though the list keeps each device once.
TEST(BatchFiles, EachFileKeepsItsDevice) {
  BatchList list;
  // Device 7 comes back after 9, so a list that compared a device only with the one before it
  // would keep 7 twice and fail the count of three below.
  const std::vector<std::pair<dev_t, ino_t>> identities = {{7, 1}, {9, 2}, {9, 3}, {7, 4}, {11, 5}};
  for (const auto& [device, inode] : identities) {
    struct stat status {};
    status.st_dev = device;
    status.st_ino = inode;
    add_listed_file(list, NOT_IN_FOLDER, "f", &status);
  }
  add_listed_file(list, NOT_IN_FOLDER, "none", nullptr);
  for (std::size_t i = 0; i < identities.size(); ++i) {
    SCOPED_TRACE(i);
    const BatchFile file = batch_file(list, i);
    EXPECT_TRUE(file.exists);
    EXPECT_EQ(file.identity.device, identities[i].first);
    EXPECT_EQ(file.identity.inode, identities[i].second);
  }
  // The entry added without a status comes last and must not take over the identity of the file
  // before it.
  EXPECT_FALSE(batch_file(list, identities.size()).exists);
  EXPECT_EQ(list.devices.size(), 3u);
}

// A result comes back whole whether it fits the compact form or not: a
// reason, or any count past 32 bits, is kept beside.
TEST(BatchFiles, AResultComesBackAsStored) {
  // 2 to the power of 32 is the smallest count that no longer fits 32 bits; one less, used below,
  // is the largest that does.
  const std::uint64_t past = std::uint64_t{1} << 32;
  std::vector<FileResult> stored(4);
  stored[0].outcome = FileOutcome::translated;
  stored[0].counts = FileCounts{3, 2, 5, 4000, 4100};
  stored[0].over_limit = 1;
  stored[1].outcome = FileOutcome::failed;
  stored[1].error = "in.wsf: cut short";
  stored[1].counts.bytes_in = 10;
  stored[2].outcome = FileOutcome::unchanged;
  stored[2].counts = FileCounts{past, 0, 0, past - 1, past + 9};
  stored[3].outcome = FileOutcome::up_to_date;
  // There is one place more than there are results, so that the last stays unwritten and shows
  // what an untouched place gives back.
  BatchResults results = results_for(stored.size() + 1);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // The compact store refuses a result it cannot hold by returning false, and the caller must
    // then store it whole, or that result would be missing.
    if (!store_compact_result(results, i, stored[i])) store_whole_result(results, i, stored[i]);
  }
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    const FileResult back = result_at(results, i);
    EXPECT_EQ(back.outcome, stored[i].outcome);
    EXPECT_EQ(back.error, stored[i].error);
    EXPECT_EQ(back.over_limit, stored[i].over_limit);
    EXPECT_EQ(back.counts.labels, stored[i].counts.labels);
    EXPECT_EQ(back.counts.labels_changed, stored[i].counts.labels_changed);
    EXPECT_EQ(back.counts.replacements, stored[i].counts.replacements);
    EXPECT_EQ(back.counts.bytes_in, stored[i].counts.bytes_in);
    EXPECT_EQ(back.counts.bytes_out, stored[i].counts.bytes_out);
  }
  // Kept whole are the failed file, for its reason, and the one with counts past 32 bits. A label
  // over its limit does not by itself need the whole form, as the first result shows.
  EXPECT_EQ(results.whole.size(), 2u);
  EXPECT_EQ(result_at(results, stored.size()).outcome, FileOutcome::not_done);
}

// The output can never climb out of its folder: a leading slash is dropped, so "/srv/sheets/a.wsf"
// goes to "out/srv/sheets/a.wsf", and a ".." with nothing before it is ignored.
TEST(BatchFiles, AnOutputLiesUnderItsFolderWhateverThePathGiven) {
  struct Case {
    const char* folder;
    const char* path;
    const char* under;
  };
  const Case cases[] = {
      {"out", "a.wsf", "out/a.wsf"},
      {"out/", "in/sub/a.wsf", "out/in/sub/a.wsf"},
      {"out", "/srv/sheets/a.wsf", "out/srv/sheets/a.wsf"},
      {"out", "./in//./a.wsf", "out/in/a.wsf"},
      {"out", "../../in/a.wsf", "out/in/a.wsf"},
      {"out", "in/../../x/a.wsf", "out/x/a.wsf"},
      {"/abs", "a", "/abs/a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_under_folder(c.folder, c.path), c.under) << c.folder << " " << c.path;
  }
}

TEST(BatchReport, ProgressAndSummarySayWhatIsDone) {
  EXPECT_EQ(progress_text(0, 10, 0, 1000, 0), "0/10 files");
  EXPECT_EQ(progress_text(5, 10, 2'000'000, 6'000'000, 2), "5/10 files, 1.0 MB/s, 0:04 left");
  // 100 MB in one second leaves 6000 MB, which is 60 seconds at that rate and is written as
  // minutes and seconds.
  EXPECT_EQ(progress_text(9, 10, 100'000'000, 6'100'000'000, 1),
            "9/10 files, 100.0 MB/s, 1:00 left");
  BatchTotals totals{.translated = 7,
                     .passed_over = 2,
                     .failed = 1,
                     .not_done = 0,
                     .labels = 40,
                     .labels_changed = 12,
                     .replacements = 15};
  EXPECT_EQ(summary_text(totals, 1.234, false),
            "7 translated, 2 passed over, 1 failed; 12 of 40 labels changed, 15 replacements; "
            "1.23 s");
  // The same totals for a dry run: the wording turns conditional for files and labels, while the
  // numbers stay as they are.
  EXPECT_EQ(summary_text(totals, 1.234, true),
            "would translate 7, 2 passed over, 1 failed; 12 of 40 labels would change, 15 "
            "replacements; 1.23 s");
  // The optional parts join the line only from here on; the zero in not_done above left no trace
  // in the text.
  totals.not_done = 3;
  totals.replacements = 1;
  totals.over_limit = 2;
  EXPECT_EQ(summary_text(totals, 0, false),
            "7 translated, 2 passed over, 1 failed, 3 not done; 12 of 40 "
            "labels changed, 1 replacement, 2 over their limit; 0.00 s");
}

}  // namespace
}  // namespace keyswap
