// The files of a batch: the PATHs walked into a list in sorted order, each
// with the output it goes to. The list is held compactly, since a batch may
// list millions of files: the names of the files found in a folder are kept
// below that folder, one after another in one buffer, and a file's input and
// output paths are made when it is taken.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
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

inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// One file of the list as a job and the report see it.
struct BatchFile {
  std::string input;
  std::string output;   // where its translation goes; empty for a dry run
  bool named = false;   // named on the command line or standard input, not found in a folder
  bool exists = false;  // `identity` and `size` were read
  FileIdentity identity;
  std::uint64_t size = 0;
  std::string list_error;  // a folder that could not be read: the reason
};

// A path named whole, not found in a folder.
constexpr std::uint32_t NOT_IN_FOLDER = UINT32_MAX;

// The device of a file listed without an identity.
constexpr std::uint32_t NO_DEVICE = UINT32_MAX;

// The most files, and the most folders, a list holds: each one's place
// fits 32 bits.
constexpr std::size_t MOST_LISTED = UINT32_MAX;

// One file as the list holds it, in 32 bytes: its name is `names` from the
// end of the file before it up to `name_end`, and its device a place in the
// list's table of devices, as a run's files lie on few of them.
struct ListedFile {
  std::uint64_t name_end = 0;
  std::uint64_t size = 0;
  ino_t inode = 0;
  std::uint32_t folder = NOT_IN_FOLDER;  // in BatchList::folders
  std::uint32_t device = NO_DEVICE;      // in BatchList::devices; NO_DEVICE where not read
};

struct BatchList {
  BatchMode mode = BatchMode::dry_run;
  std::string output_dir;            // -o DIR
  std::vector<std::string> folders;  // the folders walked, as named
  std::vector<dev_t> devices;        // the devices the listed files lie on
  std::string names;
  std::vector<ListedFile> files;
  // The folders that could not be read, listed as files that fail: their
  // place in `files` and the reason, in the list's order.
  std::vector<std::pair<std::size_t, std::string>> list_errors;
};

// Whether the `index`th file's identity and size were read, and its identity.
inline bool listed_exists(const BatchList& list, std::size_t index) {
  return list.files[index].device != NO_DEVICE;
}
inline FileIdentity listed_identity(const BatchList& list, std::size_t index) {
  const ListedFile& file = list.files[index];
  return FileIdentity{list.devices[file.device], file.inode};
}

// Walks the PATHs (with "-" the names read from `names`) into the list in
// order; each folder's entries in byte order, its subfolders walked where
// they stand, symbolic links in folders passed over without being followed.
// Files in folders that cannot be taken (a symbolic link, a device) are
// listed with no identity, to be passed over.
BatchList list_batch_files(const BatchOptions& options, std::FILE* names);

// Adds a file: `name` below the folder `folder` of the list, or with
// NOT_IN_FOLDER a path named whole; `status` is null when it is not a
// file that can be taken.
void add_listed_file(BatchList& list, std::uint32_t folder, std::string_view name,
                     const struct stat* status);

// The `index`th file of the list, with its paths.
BatchFile batch_file(const BatchList& list, std::size_t index);

// The path of the `index`th file as named or found.
std::string batch_input_path(const BatchList& list, std::size_t index);

// The path under the output folder that `path` goes to: its components as
// given, without ".", and ".." taking away the component before it (or
// dropped at the start), so that nothing lands outside the folder.
std::string path_under_folder(const std::string& folder, const std::string& path);

}  // namespace keyswap
