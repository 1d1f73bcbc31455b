// One folder's entries in the byte order of their names, each looked at
// without following it: the walk the batch's listing and keyswap-dict's
// inputs share, so that both take a folder's files in the same order.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

namespace keyswap {

struct FolderEntry {
  const std::string& path;    // the folder's path and the name, joined by one '/'
  std::string_view name;      // the name alone
  const struct stat* status;  // what lstat says of it; null where lstat failed
};

// Reads the names in `folder` (all but "." and ".."), sorts them byte by
// byte and hands each to `visit`, which may walk a subfolder in turn. The
// folder is closed before the first visit, so a deep tree holds no
// descriptor per level. Returns 0, or the errno of a folder that could not
// be opened (nothing is visited then).
int walk_sorted_folder(const std::string& folder,
                       const std::function<void(const FolderEntry&)>& visit);

// `folder` and `name` joined by one '/', none added after a trailing one.
std::string joined_path(std::string_view folder, std::string_view name);

}  // namespace keyswap
