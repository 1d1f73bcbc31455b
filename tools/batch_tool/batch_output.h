// Where a batch puts each translation. Under -o DIR, the folders below DIR
// are opened one component at a time without following a symbolic link and
// a new output is created and renamed relative to its folder's descriptor,
// so that nothing lands outside DIR; an output that exists already is
// replaced as keyswap replaces one. Under -i, the input is replaced as
// keyswap replaces an output.
#pragma once

#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "batch_tool/batch_files.h"
#include "platform/replaced_output.h"

namespace keyswap {

// The folder of -o DIR, shared by every job: made (with the folders it lies
// in) and opened once, when the first output is put in it. The folders the
// batch made below it, and DIR itself, are removed at the end where they
// hold nothing: they were made for files that failed.
struct OutputTree {
  std::string dir;
  std::once_flag opened;
  int fd = -1;
  bool made = false;
  std::mutex lock;                     // over `folders_made`
  std::set<std::string> folders_made;  // below DIR
  int error = 0;                       // why DIR could not be made or opened
  explicit OutputTree(std::string folder) : dir(std::move(folder)) {}
  OutputTree(const OutputTree&) = delete;
  OutputTree& operator=(const OutputTree&) = delete;
  ~OutputTree();
};

// What one job keeps from file to file: the output folder it wrote into
// last, open, as the next file most often goes there too.
struct OutputFolders {
  std::string relative;  // below DIR: "in/deep", or "" for DIR itself
  int fd = -1;
  bool open = false;
  // The folder was made by this batch, so it holds no file but the outputs
  // the batch put there, each under a name of its own: a new output is
  // created without looking for one there before it.
  bool made = false;
  std::minstd_rand random{std::random_device{}()};  // temporary file names
  OutputFolders() = default;
  OutputFolders(const OutputFolders&) = delete;
  OutputFolders& operator=(const OutputFolders&) = delete;
  ~OutputFolders();
};

// One output while it is written. Removed, with the folders made for it
// that are still empty, unless it was put in place.
struct BatchOutput {
  // A new file in a folder of the tree: its temporary file, created beside it.
  int folder_fd = -1;     // borrowed from OutputFolders
  std::string name;       // its last component
  std::string temp;       // the temporary file's last component
  std::string temp_path;  // and its path, from where the batch runs
  int fd = -1;
  int pending_slot = -1;
  FilePtr stream;  // the temporary file as a stream, when the run streams to it
  // An existing output, or an input replaced in place: as keyswap replaces it.
  std::optional<ReplacedOutput> replaced;
  bool committed = false;
  OutputTree* tree = nullptr;
  BatchOutput() = default;
  BatchOutput(const BatchOutput&) = delete;
  BatchOutput& operator=(const BatchOutput&) = delete;
  ~BatchOutput();
};

// What an output must be, and what it must allow.
struct OutputWanted {
  bool text = false;  // a text, not a worksheet: an existing output must be one too
  // An existing output is to be kept as a backup: it is replaced as keyswap
  // replaces one (replaced_output), which the backup knows how to keep.
  bool backed_up = false;
};

// Opens where `file`'s translation goes: under `tree` (for -o; null for
// -i), or over the input. Empty when it opened, or the failure as the batch tells it.
std::string open_batch_output(OutputTree* tree, const BatchFile& file, const OutputWanted& wanted,
                              OutputFolders& folders, BatchOutput& output);

// The stream a translation writes to as it goes.
std::FILE* batch_output_stream(BatchOutput& output);

// Writes a translation held whole in memory; false, with errno set, when
// it could not be written.
bool write_batch_output(BatchOutput& output, std::string_view bytes);

// Puts the written output in place. Empty once it is, or the failure as the
// batch tells it.
std::string commit_batch_output(BatchOutput& output, const BatchFile& file);

}  // namespace keyswap
