#include "batch_tool/batch_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "fatal/shown_name.h"

namespace keyswap {

namespace {

std::optional<FileIdentity> identity_of(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

std::string quoted(const std::string& name) { return quoted_name(name); }

// The absolute form of `path` with every symbolic link resolved, where the
// path does not exist yet from its deepest existing folder on.
std::string resolved(const std::string& path) {
  std::string existing = path;
  while (existing.size() > 1 && existing.ends_with('/')) existing.pop_back();
  std::string missing;
  for (;;) {
    char buffer[PATH_MAX];
    if (::realpath(existing.empty() ? "." : existing.c_str(), buffer) != nullptr) {
      std::string whole = buffer;
      if (!missing.empty()) whole += (whole.ends_with('/') ? "" : "/") + missing;
      return whole;
    }
    const std::size_t slash = existing.find_last_of('/');
    const std::string last = slash == std::string::npos ? existing : existing.substr(slash + 1);
    if (!missing.empty()) missing.insert(0, last + "/");
    if (missing.empty()) missing = last;
    if (slash == std::string::npos) {
      existing.clear();
    } else {
      existing.resize(slash == 0 ? 1 : slash);
    }
  }
}

bool lies_within(const std::string& inner, const std::string& outer) {
  if (inner == outer) return true;
  const std::string prefix = outer.ends_with('/') ? outer : outer + "/";
  return inner.starts_with(prefix);
}

std::string read_file_conflict(const BatchList& list, const std::vector<ReadFile>& read_files) {
  std::map<FileIdentity, const ReadFile*> read_ids;
  for (const ReadFile& read : read_files) {
    if (const auto id = identity_of(read.name)) read_ids.emplace(*id, &read);
  }
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    const ListedFile& file = list.files[i];
    if (!file.exists) continue;
    const auto found = read_ids.find(file.identity);
    if (found != read_ids.end()) {
      return "the input " + quoted(batch_input_path(list, i)) + " is " + found->second->role;
    }
  }
  return "";
}

// The files of the list that exist, by identity, each with its first place
// in the list, sorted for lookup.
using ListedIdentity = std::pair<FileIdentity, std::size_t>;

std::vector<ListedIdentity> identities_of(const BatchList& list) {
  std::vector<ListedIdentity> identities;
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    if (list.files[i].exists) identities.emplace_back(list.files[i].identity, i);
  }
  std::sort(identities.begin(), identities.end());
  return identities;
}

const ListedIdentity* find_identity(const std::vector<ListedIdentity>& identities,
                                    const FileIdentity& id) {
  const auto found = std::lower_bound(identities.begin(), identities.end(), ListedIdentity{id, 0});
  return found != identities.end() && found->first == id ? &*found : nullptr;
}

// `outputs_may_exist` is false when the output folder does not exist yet:
// no output can then be a file read, and none is looked up.
std::string output_conflict(const BatchList& list, const std::vector<ReadFile>& read_files,
                            bool outputs_may_exist) {
  const std::vector<ListedIdentity> inputs = identities_of(list);
  std::map<FileIdentity, const ReadFile*> read_ids;
  for (const ReadFile& read : read_files) {
    if (const auto id = identity_of(read.name)) read_ids.emplace(*id, &read);
  }
  std::map<std::string, std::size_t> outputs;
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    const BatchFile file = batch_file(list, i);
    if (!file.list_error.empty()) continue;
    const auto [at, added] = outputs.emplace(file.output, i);
    if (!added) {
      return "the inputs " + quoted(batch_input_path(list, at->second)) + " and " +
             quoted(file.input) + " would both go to " + quoted(file.output);
    }
    const auto id = outputs_may_exist ? identity_of(file.output) : std::nullopt;
    if (!id) continue;
    if (const ListedIdentity* input = find_identity(inputs, *id)) {
      return "the output " + quoted(file.output) + " is the input " +
             quoted(batch_input_path(list, input->second));
    }
    if (const auto read = read_ids.find(*id); read != read_ids.end()) {
      return "the output " + quoted(file.output) + " is " + read->second->role;
    }
  }
  return "";
}

// In place, each input is its own output: two names of one file would be
// replaced twice at once. Of the files listed twice, the one whose second
// name comes first is told.
std::string same_input_twice(const BatchList& list) {
  const std::vector<ListedIdentity> inputs = identities_of(list);
  std::size_t first = 0;
  std::size_t second = SIZE_MAX;
  for (std::size_t i = 1; i < inputs.size(); ++i) {
    if (inputs[i].first == inputs[i - 1].first && inputs[i].second < second) {
      second = inputs[i].second;
      first = inputs[i - 1].second;
    }
  }
  if (second == SIZE_MAX) return "";
  return "the inputs " + quoted(batch_input_path(list, first)) + " and " +
         quoted(batch_input_path(list, second)) + " are the same file";
}

}  // namespace

std::string batch_conflict(const BatchOptions& options, const BatchList& list,
                           const std::vector<ReadFile>& read_files) {
  std::string conflict = read_file_conflict(list, read_files);
  if (!conflict.empty()) return conflict;
  if (options.mode == BatchMode::in_place) return same_input_twice(list);
  if (options.mode != BatchMode::output_dir) return "";
  const std::string output_folder = resolved(options.output_dir);
  for (const std::string& folder : list.folders) {
    if (lies_within(output_folder, resolved(folder))) {
      return "the output folder " + quoted(options.output_dir) + " lies inside the input folder " +
             quoted(folder);
    }
  }
  struct stat folder {};
  const bool folder_exists = ::stat(options.output_dir.c_str(), &folder) == 0 || errno != ENOENT;
  return output_conflict(list, read_files, folder_exists);
}

}  // namespace keyswap
