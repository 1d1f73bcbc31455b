/*
 * Lists a folder in three steps: collect the names, sort them, then lstat and visit each one.
 */
#include "platform/folder_walk.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace keyswap {

std::string joined_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  return path.append(name);
}

int walk_sorted_folder(const std::string& folder,
                       const std::function<void(const FolderEntry&)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return errno;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  // Compares bytes as unsigned values, whatever the locale: "B" comes before "a".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = joined_path(folder, name);
    struct stat status {};
    const bool found = ::lstat(path.c_str(), &status) == 0;
    // The entry only refers to this pass's path, name and status, so a visitor must copy what it
    // keeps.
    visit(FolderEntry{path, name, found ? &status : nullptr});
  }
  return 0;
}

}  // namespace keyswap
