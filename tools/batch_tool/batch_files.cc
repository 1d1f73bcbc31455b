#include "batch_tool/batch_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "batch_tool/batch_selection.h"
#include "fatal/diagnostic.h"

namespace keyswap {

namespace {

struct Lister {
  const BatchOptions& options;
  BatchList list;
};

std::string output_for(const BatchOptions& options, const std::string& input) {
  if (options.mode == BatchMode::in_place) return input;
  if (options.mode == BatchMode::output_dir) return path_under_folder(options.output_dir, input);
  return "";
}

void add_file(Lister& lister, const std::string& path, const struct stat* status, bool named) {
  BatchFile file;
  file.input = path;
  file.output = output_for(lister.options, path);
  file.named = named;
  if (status != nullptr) {
    file.exists = true;
    file.identity = FileIdentity{status->st_dev, status->st_ino};
    file.size = static_cast<std::uint64_t>(status->st_size);
  }
  lister.list.files.push_back(std::move(file));
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// `root` is the length of the folder named, whose files are chosen by their
// path below it.
void walk_folder(Lister& lister, const std::string& folder, std::size_t root) {
  lister.list.folders.push_back(folder);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    BatchFile failed;
    failed.input = folder;
    failed.named = true;
    failed.list_error = "cannot read folder: " + system_reason(errno);
    lister.list.files.push_back(std::move(failed));
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = joined(folder, name);
    const std::string_view below = std::string_view(path).substr(root);
    struct stat status {};
    const bool found = ::lstat(path.c_str(), &status) == 0;
    if (found && S_ISDIR(status.st_mode)) {
      if (batch_walks_folder(lister.options, below)) walk_folder(lister, path, root);
    } else if (!batch_takes_file(lister.options, below, true)) {
      continue;
    } else if (!found) {
      add_file(lister, path, nullptr, false);
    } else {
      add_file(lister, path, S_ISREG(status.st_mode) ? &status : nullptr, false);
    }
  }
}

// A PATH named by the user: a folder is walked, anything else is a file to
// translate, followed if it is a symbolic link.
void add_path(Lister& lister, const std::string& path) {
  struct stat status {};
  const bool found = ::stat(path.c_str(), &status) == 0;
  if (found && S_ISDIR(status.st_mode)) {
    walk_folder(lister, path, path.size());
  } else if (!batch_takes_file(lister.options, path, false)) {
    return;
  } else if (!found) {
    add_file(lister, path, nullptr, true);
  } else {
    add_file(lister, path, &status, true);
  }
}

void add_names_read(Lister& lister, std::FILE* names) {
  const int end = lister.options.nul_names ? 0 : static_cast<unsigned char>('\n');
  std::string name;
  for (int c; (c = std::fgetc(names)) != EOF;) {
    if (c != end) {
      name += static_cast<char>(c);
      continue;
    }
    if (!name.empty()) add_path(lister, name);
    name.clear();
  }
  if (!name.empty()) add_path(lister, name);
}

}  // namespace

BatchList list_batch_files(const BatchOptions& options, std::FILE* names) {
  Lister lister{options, {}};
  for (const std::string& path : options.paths) {
    if (path == "-") {
      add_names_read(lister, names);
    } else {
      add_path(lister, path);
    }
  }
  return std::move(lister.list);
}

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
