/*
 * Opens and closes C streams and tells whether two names or streams lead to one file. Streams are
 * handed on as FilePtr, so one that is dropped still gets closed, while close_file also reports
 * write errors. The identity checks fill two stat records and compare them in same_identity; a
 * stat that fails answers false.
 */
#include "platform/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "fatal/diagnostic.h"
#include "i18n/localized.h"

namespace keyswap {

FilePtr open_file(const char* name, const char* mode) {
  std::string host_mode;
  // Drops every "t" and adds a "b" where none is left: "rt" becomes "rb", "w" becomes "wb", "r+t"
  // becomes "r+b".
  for (const char* c = mode; *c != '\0'; ++c) {
    if (*c != 't') host_mode += *c;
  }
  if (host_mode.find('b') == std::string::npos) host_mode += 'b';
  return FilePtr(std::fopen(name, host_mode.c_str()));
}

bool close_file(FilePtr& file) {
  if (!file) return true;
  // Read before the close, which ends the stream: an earlier failed write counts even if fclose
  // succeeds.
  bool ok = std::ferror(file.get()) == 0;
  // release() keeps the deleter from closing a second time, and fclose stands left of && so that
  // it runs even when ok is already false.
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

FilePtr open_input_file(const char* name) {
  FilePtr file = open_file(name, "rb");
  struct stat opened {};
  if (file && ::fstat(::fileno(file.get()), &opened) == 0 && S_ISDIR(opened.st_mode)) {
    file.reset();
    // Set after the reset, whose fclose may change errno.
    errno = EISDIR;
  }
  return file;
}

std::string open_failure_reason(int errno_value) {
  return errno_value == EISDIR ? localized("is a directory") : system_reason(errno_value);
}

bool names_standard_output(const char* name) {
  struct stat named {};
  struct stat standard {};
  if (::stat(name, &named) != 0 || ::fstat(STDOUT_FILENO, &standard) != 0) return false;
  if (!S_ISREG(standard.st_mode) && !S_ISFIFO(standard.st_mode)) return false;
  return same_identity(named, standard);
}

}  // namespace keyswap
