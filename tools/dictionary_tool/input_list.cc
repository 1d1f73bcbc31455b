#include "dictionary_tool/input_list.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "i18n/localized.h"
#include "platform/file.h"
#include "platform/folder_walk.h"

namespace keyswap {

namespace {

// Whether the file's first two bytes are NUL, as every worksheet's are and
// no text file's.
bool starts_with_two_nuls(const std::string& path) {
  FilePtr file = open_input_file(path.c_str());
  if (!file) return false;
  unsigned char head[2] = {1, 1};
  return std::fread(head, 1, 2, file.get()) == 2 && head[0] == 0 && head[1] == 0;
}

void walk_folder(const std::string& folder, bool text, std::vector<ListedInput>& inputs) {
  const int error = walk_sorted_folder(folder, [&](const FolderEntry& entry) {
    if (entry.status == nullptr) return;
    const std::string& path = entry.path;
    if (S_ISDIR(entry.status->st_mode)) {
      walk_folder(path, text, inputs);
    } else if (S_ISREG(entry.status->st_mode)) {
      if (text) {
        inputs.push_back({"-" + path, ""});
      } else if (starts_with_two_nuls(path)) {
        // A worksheet's name is taken as it stands unless it begins with
        // '-', which would name a text file.
        inputs.push_back({path.starts_with('-') ? "./" + path : path, ""});
      }
    }
  });
  if (error != 0) {
    inputs.push_back({folder, localized_format("cannot read folder: %s", {std::strerror(error)})});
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
