#include "batch_tool/batch_order.h"

#include <algorithm>
#include <string>

namespace keyswap {

namespace {

// A run is long enough that a job seldom changes folder, and short enough
// that every job gets several, so that they end together.
constexpr std::size_t LONGEST_RUN = 64;
constexpr std::size_t RUNS_PER_JOB = 8;

// The folder a file's output goes to (its input's, for a dry run).
std::string folder_of(const BatchList& list, std::size_t index) {
  BatchFile file = batch_file(list, index);
  std::string& path = file.output.empty() ? file.input : file.output;
  const std::size_t slash = path.rfind('/');
  path.resize(slash == std::string::npos ? 0 : slash);
  return std::move(path);
}

}  // namespace

std::vector<FileRun> runs_across_folders(const BatchList& list, unsigned jobs) {
  const std::size_t files = list.files.size();
  const std::size_t wanted = std::max<std::size_t>(1, jobs) * RUNS_PER_JOB;
  const std::size_t longest = std::clamp<std::size_t>(files / wanted, 1, LONGEST_RUN);
  // The runs of each stretch of one folder, as the list holds them.
  std::vector<std::vector<FileRun>> by_folder;
  for (std::size_t begin = 0; begin < files;) {
    const std::string folder = folder_of(list, begin);
    std::size_t end = begin + 1;
    while (end < files && folder_of(list, end) == folder) ++end;
    std::vector<FileRun>& runs = by_folder.emplace_back();
    for (std::size_t from = begin; from < end; from += longest) {
      runs.push_back(FileRun{from, std::min(end, from + longest)});
    }
    begin = end;
  }
  std::vector<FileRun> order;
  order.reserve(files / longest + by_folder.size());
  // Folders whose runs are all handed out drop out of the turns.
  for (std::size_t turn = 0; !by_folder.empty(); ++turn) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < by_folder.size(); ++i) {
      order.push_back(by_folder[i][turn]);
      if (turn + 1 < by_folder[i].size()) {
        if (kept != i) by_folder[kept] = std::move(by_folder[i]);
        ++kept;
      }
    }
    by_folder.resize(kept);
  }
  return order;
}

}  // namespace keyswap
