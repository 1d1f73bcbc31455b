// The files a batch takes from those its PATHs name: by the --include and
// --exclude globs, by --shard, and, when -i keeps backups, none that is a
// backup itself. Each is judged by its path below the folder named (a file
// named itself by its path as given), so that the choice is the same on
// every machine and wherever the folder lies.
#pragma once

#include <string_view>

#include "batch_tool/batch_options.h"

namespace keyswap {

// `below` is the file's path below the folder named, or as given; `in_folder`
// says it was found in a folder.
bool batch_takes_file(const BatchOptions& options, std::string_view below, bool in_folder);

// Whether the folder at `below` (below a folder named) is walked.
bool batch_walks_folder(const BatchOptions& options, std::string_view below);

}  // namespace keyswap
