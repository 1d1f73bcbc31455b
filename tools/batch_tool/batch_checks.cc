#include "batch_tool/batch_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>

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
  for (const BatchFile& file : list.files) {
    if (!file.exists) continue;
    const auto found = read_ids.find(file.identity);
    if (found != read_ids.end()) {
      return "the input " + quoted(file.input) + " is " + found->second->role;
    }
  }
  return "";
}

// `outputs_may_exist` is false when the output folder does not exist yet:
// no output can then be a file read, and none is looked up.
std::string output_conflict(const BatchList& list, const std::vector<ReadFile>& read_files,
                            bool outputs_may_exist) {
  std::map<FileIdentity, const BatchFile*> inputs;
  for (const BatchFile& file : list.files) {
    if (file.exists) inputs.emplace(file.identity, &file);
  }
  std::map<FileIdentity, const ReadFile*> read_ids;
  for (const ReadFile& read : read_files) {
    if (const auto id = identity_of(read.name)) read_ids.emplace(*id, &read);
  }
  std::map<std::string, const BatchFile*> outputs;
  for (const BatchFile& file : list.files) {
    if (!file.list_error.empty()) continue;
    const auto [at, added] = outputs.emplace(file.output, &file);
    if (!added) {
      return "the inputs " + quoted(at->second->input) + " and " + quoted(file.input) +
             " would both go to " + quoted(file.output);
    }
    const auto id = outputs_may_exist ? identity_of(file.output) : std::nullopt;
    if (!id) continue;
    if (const auto input = inputs.find(*id); input != inputs.end()) {
      return "the output " + quoted(file.output) + " is the input " + quoted(input->second->input);
    }
    if (const auto read = read_ids.find(*id); read != read_ids.end()) {
      return "the output " + quoted(file.output) + " is " + read->second->role;
    }
  }
  return "";
}

// In place, each input is its own output: two names of one file would be
// replaced twice at once.
std::string same_input_twice(const BatchList& list) {
  std::map<FileIdentity, const BatchFile*> inputs;
  for (const BatchFile& file : list.files) {
    if (!file.exists) continue;
    const auto [at, added] = inputs.emplace(file.identity, &file);
    if (!added) {
      return "the inputs " + quoted(at->second->input) + " and " + quoted(file.input) +
             " are the same file";
    }
  }
  return "";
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
