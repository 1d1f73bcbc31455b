#include "batch_tool/batch_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "fatal/shown_name.h"
#include "i18n/localized.h"
#include "platform/output_refusal.h"

namespace keyswap {

namespace {

// stat follows symbolic links, so a link gets the identity of its target. Any failure of stat, not
// just a missing file, gives nullopt.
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
  // Each failed realpath moves the last component of `existing` to the front of `missing`. If only
  // "/a" exists, "/a/b/c" becomes "/a/b" with "c", then "/a" with "b/c", and the two are joined
  // again. An empty `existing` stands for the current folder.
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
  // The closing slash keeps "/data/in2" from counting as inside "/data/in".
  const std::string prefix = outer.ends_with('/') ? outer : outer + "/";
  return inner.starts_with(prefix);
}

std::string read_file_conflict(const BatchList& list, const std::vector<ReadFile>& read_files) {
  std::map<FileIdentity, const ReadFile*> read_ids;
  for (const ReadFile& read : read_files) {
    if (const auto id = identity_of(read.name)) read_ids.emplace(*id, &read);
  }
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    if (!listed_exists(list, i)) continue;
    const auto found = read_ids.find(listed_identity(list, i));
    if (found != read_ids.end()) {
      return localized_format("the input %s is %s",
                              {quoted(batch_input_path(list, i)), localized(found->second->role)});
    }
  }
  return "";
}

// A file of the list that exists, by identity (its device as the list's
// place for it), with its place in the list: 16 bytes a file, sorted for
// lookup.
struct ListedIdentity {
  std::uint32_t device = 0;
  std::uint32_t index = 0;
  ino_t inode = 0;
  auto key() const { return std::tuple(device, inode, index); }
  bool same_file(const ListedIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

std::vector<ListedIdentity> identities_of(const BatchList& list) {
  std::vector<ListedIdentity> identities;
  identities.reserve(list.files.size());
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    const ListedFile& file = list.files[i];
    if (listed_exists(list, i)) {
      identities.push_back({file.device, static_cast<std::uint32_t>(i), file.inode});
    }
  }
  std::sort(identities.begin(), identities.end(),
            [](const ListedIdentity& a, const ListedIdentity& b) { return a.key() < b.key(); });
  return identities;
}

// The first listed file that is `id`, or null.
const ListedIdentity* find_identity(const BatchList& list,
                                    const std::vector<ListedIdentity>& identities,
                                    const FileIdentity& id) {
  const auto device = std::find(list.devices.begin(), list.devices.end(), id.device);
  if (device == list.devices.end()) return nullptr;
  const ListedIdentity wanted{static_cast<std::uint32_t>(device - list.devices.begin()), 0,
                              id.inode};
  const auto found = std::lower_bound(
      identities.begin(), identities.end(), wanted,
      [](const ListedIdentity& a, const ListedIdentity& b) { return a.key() < b.key(); });
  return found != identities.end() && found->same_file(wanted) ? &*found : nullptr;
}

// Two files whose outputs are one path: the pair whose second comes first
// in the list, or none (`second` SIZE_MAX). The outputs are sorted by a hash
// of their paths, so that no path is held per file; only those of one hash
// are made again and compared.
struct SharedOutput {
  std::size_t first = 0;
  std::size_t second = SIZE_MAX;
};

// Per file, 32 bits of its output's hash above its place in the list: 8
// bytes a file, in the list's order within a hash once sorted.
std::uint64_t hashed_output(const std::string& output, std::size_t index) {
  const std::size_t hash = std::hash<std::string>{}(output);
  const auto folded = static_cast<std::uint32_t>(hash ^ (static_cast<std::uint64_t>(hash) >> 32));
  return std::uint64_t{folded} << 32 | index;
}

std::size_t file_of(std::uint64_t hashed) { return hashed & UINT32_MAX; }

SharedOutput first_shared_output(const BatchList& list) {
  std::vector<std::uint64_t> hashed;
  hashed.reserve(list.files.size());
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    const BatchFile file = batch_file(list, i);
    if (file.list_error.empty()) hashed.push_back(hashed_output(file.output, i));
  }
  std::sort(hashed.begin(), hashed.end());
  SharedOutput shared;
  for (std::size_t begin = 0; begin < hashed.size();) {
    std::size_t end = begin + 1;
    while (end < hashed.size() && hashed[end] >> 32 == hashed[begin] >> 32) ++end;
    std::vector<std::string> outputs;
    for (std::size_t i = begin; i < end && end - begin > 1; ++i) {
      outputs.push_back(batch_file(list, file_of(hashed[i])).output);
    }
    // In the list's order within the hash: the first file whose output an
    // earlier one has.
    bool found = false;
    for (std::size_t j = 1; j < outputs.size() && !found; ++j) {
      for (std::size_t k = 0; k < j && !found; ++k) {
        if (outputs[k] != outputs[j]) continue;
        found = true;
        if (file_of(hashed[begin + j]) < shared.second) {
          shared = SharedOutput{file_of(hashed[begin + k]), file_of(hashed[begin + j])};
        }
      }
    }
    begin = end;
  }
  return shared;
}

// `outputs_may_exist` is false when the output folder does not exist yet:
// no output can then be a file read, and none is looked up.
std::string output_conflict(const BatchList& list, const std::vector<ReadFile>& read_files,
                            bool outputs_may_exist) {
  const SharedOutput shared = first_shared_output(list);
  const std::vector<ListedIdentity> inputs = identities_of(list);
  std::map<FileIdentity, const ReadFile*> read_ids;
  for (const ReadFile& read : read_files) {
    if (const auto id = identity_of(read.name)) read_ids.emplace(*id, &read);
  }
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    if (i == shared.second) {
      const BatchFile file = batch_file(list, i);
      return localized_format(
          "the inputs %s and %s would both go to %s",
          {quoted(batch_input_path(list, shared.first)), quoted(file.input), quoted(file.output)});
    }
    if (!outputs_may_exist) continue;
    const BatchFile file = batch_file(list, i);
    if (!file.list_error.empty()) continue;
    const auto id = identity_of(file.output);
    if (!id) continue;
    if (const ListedIdentity* input = find_identity(list, inputs, *id)) {
      return localized_format("the output %s is the input %s",
                              {quoted(file.output), quoted(batch_input_path(list, input->index))});
    }
    if (const auto read = read_ids.find(*id); read != read_ids.end()) {
      return localized_format("the output %s is %s",
                              {quoted(file.output), localized(read->second->role)});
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
    if (inputs[i].same_file(inputs[i - 1]) && inputs[i].index < second) {
      second = inputs[i].index;
      first = inputs[i - 1].index;
    }
  }
  if (second == SIZE_MAX) return "";
  return localized_format(
      "the inputs %s and %s are the same file",
      {quoted(batch_input_path(list, first)), quoted(batch_input_path(list, second))});
}

// The report replaces the file it names: never a worksheet, a dictionary
// or the catalogue the batch reads.
std::string report_conflict(const BatchOptions& options, const std::vector<ReadFile>& read_files) {
  if (options.report.empty() || options.report == "-") return "";
  // A worksheet named as the report is most likely names in the wrong order.
  const std::string refusal = existing_output_refusal(options.report.c_str(), OutputKind::text);
  if (!refusal.empty()) {
    return localized_format("the report %s %s", {quoted(options.report), refusal});
  }
  const auto report = identity_of(options.report);
  if (!report) return "";
  for (const ReadFile& read : read_files) {
    if (read.role == REPORT_ROLE) continue;
    const auto id = identity_of(read.name);
    if (id && id->device == report->device && id->inode == report->inode) {
      return localized_format("the report %s is %s",
                              {quoted(options.report), localized(read.role)});
    }
  }
  return "";
}

}  // namespace

std::string batch_conflict(const BatchOptions& options, const BatchList& list,
                           const std::vector<ReadFile>& read_files) {
  std::string conflict = report_conflict(options, read_files);
  if (!conflict.empty()) return conflict;
  conflict = read_file_conflict(list, read_files);
  if (!conflict.empty()) return conflict;
  if (options.mode == BatchMode::in_place) return same_input_twice(list);
  if (options.mode != BatchMode::output_dir) return "";
  const std::string output_folder = resolved(options.output_dir);
  for (const std::string& folder : list.folders) {
    if (lies_within(output_folder, resolved(folder))) {
      return localized_format("the output folder %s lies inside the input folder %s",
                              {quoted(options.output_dir), quoted(folder)});
    }
  }
  struct stat folder {};
  const bool folder_exists = ::stat(options.output_dir.c_str(), &folder) == 0 || errno != ENOENT;
  return output_conflict(list, read_files, folder_exists);
}

}  // namespace keyswap
