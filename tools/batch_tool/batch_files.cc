/*
 * Builds the list in one pass over the PATHs, then answers for a file by its place in it. A path
 * is either walked, recursing into its subfolders, or added directly, and both ways end in
 * add_listed_file. Entries must stay in the order they were added, since a name starts where the
 * one before it ends and the folder errors are found by binary search. batch_file puts the input
 * path together first and derives the output path from it, so neither is stored per file.
 */
#include "batch_tool/batch_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "batch_tool/batch_selection.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "platform/folder_walk.h"

namespace keyswap {

namespace {

struct Lister {
  const BatchOptions& options;
  BatchList list;
};

std::string output_for(const BatchList& list, const std::string& input) {
  if (list.mode == BatchMode::in_place) return input;
  if (list.mode == BatchMode::output_dir) return path_under_folder(list.output_dir, input);
  return "";
}

// `root` is the length of the folder named, whose files are chosen by their
// path below it.
void walk_folder(Lister& lister, const std::string& folder, std::size_t root) {
  BatchList& list = lister.list;
  // Keeps the index below UINT32_MAX, which as NOT_IN_FOLDER means no folder at all.
  if (list.folders.size() >= MOST_LISTED) throw std::bad_alloc();
  // Taken before the walk and held by value: subfolders append to `folders` while this one is
  // still being walked, so the last folder is soon another one.
  const auto index = static_cast<std::uint32_t>(list.folders.size());
  list.folders.push_back(folder);
  const int error = walk_sorted_folder(folder, [&](const FolderEntry& entry) {
    const std::string_view below = std::string_view(entry.path).substr(root);
    const struct stat* status = entry.status;
    if (status != nullptr && S_ISDIR(status->st_mode)) {
      // `root` is passed on unchanged, so a file three folders down is still matched by its path
      // below the folder the user named.
      if (batch_walks_folder(lister.options, below)) walk_folder(lister, entry.path, root);
    } else if (batch_takes_file(lister.options, below, true)) {
      add_listed_file(list, index, entry.name,
                      status != nullptr && S_ISREG(status->st_mode) ? status : nullptr);
    }
  });
  if (error != 0) {
    // The folder takes a place among the files, under its whole path, so that its failure is met
    // in order like a file's. The place recorded is that of the entry just added; as places only
    // grow, `list_errors` stays sorted.
    add_listed_file(list, NOT_IN_FOLDER, folder, nullptr);
    list.list_errors.emplace_back(
        list.files.size() - 1, localized_format("cannot read folder: %s", {system_reason(error)}));
  }
}

// A PATH named by the user: a folder is walked, anything else is a file to
// translate, followed if it is a symbolic link.
void add_path(Lister& lister, const std::string& path) {
  struct stat status {};
  const bool found = ::stat(path.c_str(), &status) == 0;
  if (found && S_ISDIR(status.st_mode)) {
    walk_folder(lister, path, path.size());
  } else if (batch_takes_file(lister.options, path, false)) {
    // A path that cannot be read by stat is still listed, without an identity, rather than dropped
    // here. Unlike a file found in a folder, a named one need not be regular: a pipe keeps its
    // status.
    add_listed_file(lister.list, NOT_IN_FOLDER, path, found ? &status : nullptr);
  }
}

void add_names_read(Lister& lister, std::FILE* names) {
  // fgetc returns bytes as unsigned char values, so the end mark is compared in the same form.
  const int end = lister.options.nul_names ? 0 : static_cast<unsigned char>('\n');
  std::string name;
  for (int c; (c = std::fgetc(names)) != EOF;) {
    if (c != end) {
      name += static_cast<char>(c);
      continue;
    }
    // Empty names, as from blank lines, are skipped. A name read as "-" is taken as a path and
    // does not start another reading of names.
    if (!name.empty()) add_path(lister, name);
    name.clear();
  }
  // The last name may come without its end mark.
  if (!name.empty()) add_path(lister, name);
}

}  // namespace

BatchList list_batch_files(const BatchOptions& options, std::FILE* names) {
  Lister lister{options, {}};
  lister.list.mode = options.mode;
  lister.list.output_dir = options.output_dir;
  for (const std::string& path : options.paths) {
    if (path == "-") {
      add_names_read(lister, names);
    } else {
      add_path(lister, path);
    }
  }
  return std::move(lister.list);
}

static_assert(sizeof(ListedFile) <= 32, "a listed file takes 32 bytes");

namespace {

// The place of `device` in the list's table, added where it is new. The
// last file's device is tried first, as files come folder by folder.
std::uint32_t device_place(BatchList& list, dev_t device) {
  if (!list.files.empty()) {
    const std::uint32_t last = list.files.back().device;
    // NO_DEVICE is ruled out first, as it is no place in `devices`.
    if (last != NO_DEVICE && list.devices[last] == device) return last;
  }
  const auto found = std::find(list.devices.begin(), list.devices.end(), device);
  if (found != list.devices.end()) return static_cast<std::uint32_t>(found - list.devices.begin());
  list.devices.push_back(device);
  return static_cast<std::uint32_t>(list.devices.size() - 1);
}

}  // namespace

void add_listed_file(BatchList& list, std::uint32_t folder, std::string_view name,
                     const struct stat* status) {
  // Places in the list are 32 bits wherever one is kept per file; so many
  // files would take over 128 GiB, and the list runs out of memory first.
  if (list.files.size() >= MOST_LISTED) throw std::bad_alloc();
  // The name goes in before `name_end` is taken, and the entry is pushed last, so that
  // device_place still sees the previous file at the back.
  list.names += name;
  ListedFile file;
  file.name_end = list.names.size();
  file.folder = folder;
  if (status != nullptr) {
    file.device = device_place(list, status->st_dev);
    file.inode = status->st_ino;
    file.size = static_cast<std::uint64_t>(status->st_size);
  }
  list.files.push_back(file);
}

std::string batch_input_path(const BatchList& list, std::size_t index) {
  // With "a.txt" and "b.csv" held as "a.txtb.csv", the ends are 5 and 10, so file 1 is the 5 bytes
  // from 5 on.
  const std::uint64_t begin = index == 0 ? 0 : list.files[index - 1].name_end;
  const ListedFile& file = list.files[index];
  const std::string_view name = std::string_view(list.names).substr(begin, file.name_end - begin);
  if (file.folder == NOT_IN_FOLDER) return std::string(name);
  return joined_path(list.folders[file.folder], name);
}

BatchFile batch_file(const BatchList& list, std::size_t index) {
  const ListedFile& listed = list.files[index];
  BatchFile file;
  file.input = batch_input_path(list, index);
  file.output = output_for(list, file.input);
  file.named = listed.folder == NOT_IN_FOLDER;
  file.exists = listed_exists(list, index);
  if (file.exists) file.identity = listed_identity(list, index);
  file.size = listed.size;
  const auto error = std::lower_bound(
      list.list_errors.begin(), list.list_errors.end(), index,
      [](const std::pair<std::size_t, std::string>& e, std::size_t i) { return e.first < i; });
  // The search gives the first error at or after `index`, which may belong to a later file.
  if (error != list.list_errors.end() && error->first == index) file.list_error = error->second;
  return file;
}

// Works on the text alone, without looking at the file system: "../a/./b/../c.txt" under "out"
// drops the first "..", lets the second take "b" away, and gives "out/a/c.txt". A leading slash
// only makes an empty part, so "/a/b" gives "out/a/b".
std::string path_under_folder(const std::string& folder, const std::string& path) {
  std::vector<std::string_view> parts;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string under = folder;
  for (std::string_view part : parts) {
    if (!under.ends_with('/')) under += '/';
    under += part;
  }
  return under;
}

}  // namespace keyswap
