// The order the jobs take the files in: every file exactly once, and the
// runs taken together from different folders wherever there are enough.
#include "batch_tool/batch_order.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace keyswap {
namespace {

BatchList files_in_folders(const std::vector<std::size_t>& sizes) {
  BatchList list;
  list.mode = BatchMode::output_dir;
  list.output_dir = "out";
  for (std::size_t folder = 0; folder < sizes.size(); ++folder) {
    list.folders.push_back("in/" + std::to_string(folder));
    for (std::size_t i = 0; i < sizes[folder]; ++i) {
      add_listed_file(list, static_cast<std::uint32_t>(folder), std::to_string(i) + ".wsf",
                      nullptr);
    }
  }
  return list;
}

std::string folder_of_run(const BatchList& files, const FileRun& run) {
  const std::string output = batch_file(files, run.begin).output;
  return output.substr(0, output.rfind('/'));
}

TEST(BatchOrder, EveryFileOnceAndFoldersTakeTurns) {
  struct Case {
    const char* what;
    std::vector<std::size_t> sizes;
    unsigned jobs;
  };
  const std::vector<Case> cases = {
      {"many folders of many files", std::vector<std::size_t>(100, 1000), 15},
      {"one folder", {5000}, 4},
      {"folders of uneven size", {1, 700, 3, 0, 64, 65}, 8},
      {"fewer files than jobs", {1, 1, 1}, 15},
      {"no file", {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BatchList files = files_in_folders(c.sizes);
    const std::vector<FileRun> runs = runs_across_folders(files, c.jobs);
    std::vector<int> taken(files.files.size(), 0);
    for (const FileRun& run : runs) {
      ASSERT_LT(run.begin, run.end);
      for (std::size_t i = run.begin; i < run.end; ++i) {
        ++taken[i];
        EXPECT_EQ(folder_of_run(files, FileRun{i, i + 1}), folder_of_run(files, run));
      }
    }
    EXPECT_EQ(taken, std::vector<int>(files.files.size(), 1));
    // As long as runs of several folders are left, the next run is from
    // another folder than the one before it.
    std::size_t folders_left = 0;
    for (std::size_t size : c.sizes) folders_left += size > 0 ? 1 : 0;
    if (folders_left > 1) {
      EXPECT_NE(folder_of_run(files, runs[0]), folder_of_run(files, runs[1]));
    }
  }
  // Many folders: the first runs, as many as jobs, all lie in different ones.
  const BatchList files = files_in_folders(std::vector<std::size_t>(100, 1000));
  const std::vector<FileRun> runs = runs_across_folders(files, 15);
  std::set<std::string> first;
  for (std::size_t i = 0; i < 15; ++i) first.insert(folder_of_run(files, runs[i]));
  EXPECT_EQ(first.size(), 15u);
}

}  // namespace
}  // namespace keyswap
