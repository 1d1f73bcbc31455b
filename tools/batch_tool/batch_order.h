// The order a batch's jobs take its files in. Creating and renaming files in
// one folder takes that folder's lock, so jobs that all write into the same
// folder wait for each other; the file system scales across folders. The
// files are therefore handed out in runs of one folder, the runs of
// different folders taking turns, so that jobs running at once write into
// different folders wherever the batch has enough of them.
#pragma once

#include <cstddef>
#include <vector>

#include "batch_tool/batch_files.h"

namespace keyswap {

// The files from `begin` up to `end` of the list, all in one folder.
struct FileRun {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The list's files cut into runs of at most a few dozen files of one
// folder, in the order the jobs take them: the first run of every folder,
// then the second, and so on. Each file is in exactly one run.
std::vector<FileRun> runs_across_folders(const BatchList& list, unsigned jobs);

}  // namespace keyswap
