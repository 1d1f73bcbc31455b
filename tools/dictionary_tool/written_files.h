// The files import, export and the coverage page write: each goes to a
// temporary file beside it and is put in place only when all of them have
// been written whole, so that a failed run leaves every old file as it was.
#pragma once

#include <string>
#include <vector>

namespace keyswap {

struct WrittenFile {
  std::string name;
  std::string bytes;
  bool text_line_ends = false;  // every LF of `bytes` stored as CR LF
};

// True when `output` would overwrite one of `inputs` (the same name, or
// the same file under another name).
bool overwrites(const std::string& output, const std::vector<std::string>& inputs);

// Writes every file and then puts each in place; reports the first failure
// on standard error, naming the file, and returns false. An existing
// worksheet among the names is refused before anything is written.
bool write_files(const std::vector<WrittenFile>& files);

}  // namespace keyswap
