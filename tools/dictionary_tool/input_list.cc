#include "dictionary_tool/input_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file.h"

namespace keyswap {

namespace {

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Whether the file's first two bytes are NUL, as every worksheet's are and
// no text file's.
bool starts_with_two_nuls(const std::string& path) {
  FilePtr file = open_input_file(path.c_str());
  if (!file) return false;
  unsigned char head[2] = {1, 1};
  return std::fread(head, 1, 2, file.get()) == 2 && head[0] == 0 && head[1] == 0;
}

void walk_folder(const std::string& folder, bool text, std::vector<ListedInput>& inputs) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    inputs.push_back({folder, std::string("cannot read folder: ") + std::strerror(errno)});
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
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      walk_folder(path, text, inputs);
    } else if (S_ISREG(status.st_mode)) {
      if (text) {
        inputs.push_back({"-" + path, ""});
      } else if (starts_with_two_nuls(path)) {
        // A worksheet's name is taken as it stands unless it begins with
        // '-', which would name a text file.
        inputs.push_back({path.starts_with('-') ? "./" + path : path, ""});
      }
    }
  }
}

bool is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::vector<ListedInput> list_inputs(const std::vector<std::string>& operands, bool text) {
  std::vector<ListedInput> inputs;
  for (const std::string& operand : operands) {
    const bool dash = operand.size() > 1 && operand.starts_with('-');
    const std::string path = dash ? operand.substr(1) : operand;
    if (!path.empty() && is_folder(path)) {
      walk_folder(path, text || dash, inputs);
    } else {
      inputs.push_back({text && !dash ? "-" + operand : operand, ""});
    }
  }
  return inputs;
}

}  // namespace keyswap
