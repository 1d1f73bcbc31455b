// The files of a batch: the PATHs walked into a list in sorted order, each
// with the output it goes to.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_tool/batch_options.h"

namespace keyswap {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

inline bool operator<(const FileIdentity& a, const FileIdentity& b) {
  return a.device != b.device ? a.device < b.device : a.inode < b.inode;
}

struct BatchFile {
  std::string input;
  std::string output;   // where its translation goes; empty for a dry run
  bool named = false;   // named on the command line or standard input, not found in a folder
  bool exists = false;  // `identity` and `size` were read
  FileIdentity identity;
  std::uint64_t size = 0;
  std::string list_error;  // a folder that could not be read: the reason
};

struct BatchList {
  std::vector<BatchFile> files;
  std::vector<std::string> folders;  // the folders walked, as named
};

// Walks the PATHs (with "-" the names read from `names`) into the list in
// order; each folder's entries in byte order, its subfolders walked where
// they stand, symbolic links in folders passed over without being followed.
// Files in folders that cannot be taken (a symbolic link, a device) are
// listed with no identity, to be passed over.
BatchList list_batch_files(const BatchOptions& options, std::FILE* names);

// The path under the output folder that `path` goes to: its components as
// given, without ".", and ".." taking away the component before it (or
// dropped at the start), so that nothing lands outside the folder.
std::string path_under_folder(const std::string& folder, const std::string& path);

}  // namespace keyswap
