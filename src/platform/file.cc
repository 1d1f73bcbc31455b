#include "platform/file.h"

#include <string>

#include <sys/stat.h>
#include "fatal/fatal_error.h"

namespace keyswap {

FilePtr open_file(const char* name, const char* mode) {
  std::string host_mode;
  for (const char* c = mode; *c != '\0'; ++c) {
    if (*c != 't') host_mode += *c;
  }
  if (host_mode.find('b') == std::string::npos) host_mode += 'b';
  return FilePtr(std::fopen(name, host_mode.c_str()));
}

bool close_file(FilePtr& file) {
  if (!file) return true;
  bool ok = std::ferror(file.get()) == 0;
  ok = std::fclose(file.release()) == 0 && ok;
  return ok;
}

void use_large_buffer(std::FILE* file) {
  // 256 KiB amortises the per-call cost of the stream without holding much
  // memory; setvbuf allocates and owns the buffer itself.
  std::setvbuf(file, nullptr, _IOFBF, 1 << 18);
}

namespace {

bool same_identity(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool names_open_file(const char* name, std::FILE* open) {
  struct stat named {};
  struct stat opened {};
  if (open == nullptr || ::stat(name, &named) != 0) return false;
  if (::fstat(::fileno(open), &opened) != 0) return false;
  return same_identity(named, opened);
}

bool names_same_file(const char* a, const char* b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a, &first) != 0 || ::stat(b, &second) != 0) return false;
  return same_identity(first, second);
}

bool output_is_an_input(const char* out_name, std::FILE* in, const char* from_name,
                        const char* to_name) {
  return names_open_file(out_name, in) || names_same_file(out_name, from_name) ||
         names_same_file(out_name, to_name);
}

void close_output(FilePtr& out) {
  if (!close_file(out)) fatal_error(FILE_WRITE_ERROR);
}

}  // namespace keyswap
