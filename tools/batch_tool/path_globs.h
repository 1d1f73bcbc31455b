// Which files and folders of a batch are taken, by globs matched on their
// path below the folder named, as grep's --include, --exclude and
// --exclude-dir choose theirs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keyswap {

// Whether `path` matches `glob`: `*` any bytes but '/', `?` one byte but
// '/', `[...]` one byte of a set (`[!...]` or `[^...]` one not in it), `\`
// takes the next byte as it is, and `**` any bytes, '/' among them; a `**/`
// also matches no folder at all, so that "**/a.wsf" matches "a.wsf".
bool glob_matches(std::string_view glob, std::string_view path);

// A glob with no '/' is matched on the last component of the path, one with
// a '/' on the whole path.
bool glob_matches_path(std::string_view glob, std::string_view path);

struct FileGlob {
  std::string glob;
  bool include = false;  // --include; otherwise --exclude or --exclude-from
};

struct PathSelection {
  std::vector<FileGlob> files;            // in the order given
  std::vector<std::string> folder_globs;  // --exclude-dir
};

// A file is taken as the last glob that matches it says; when none matches,
// it is taken unless the first glob given is an --include.
bool file_selected(const PathSelection& selection, std::string_view path);

// A folder below the folder named is walked unless an --exclude-dir glob
// matches it.
bool folder_selected(const PathSelection& selection, std::string_view path);

// Adds the globs of the file `name` as --exclude globs, one a line (a
// CR before the line end and empty lines ignored). False, with errno set,
// when it cannot be read.
bool add_excludes_from(PathSelection& selection, const std::string& name);

// `path` with empty and "." components left out, as a path below the
// folder it was found in is compared: "./a//b" is "a/b".
std::string plain_path(std::string_view path);

}  // namespace keyswap
