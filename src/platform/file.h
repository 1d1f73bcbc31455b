// Owned standard-library streams and the file identity checks built on them.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace keyswap {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A stream that closes itself if nobody closed it first. Runs that must
// notice a failed close (an output's last buffered bytes) use close_file.
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `name` with a standard-library mode string; null when it fails. The
// text-mode letter "t" of older systems is accepted and means binary here:
// text conventions are applied by text_reader and text_writer instead.
FilePtr open_file(const char* name, const char* mode);

// Closes `file` and reports whether every buffered byte reached the file.
// A null stream closes successfully.
bool close_file(FilePtr& file);

// Gives `file` a large buffer for streaming whole files.
void use_large_buffer(std::FILE* file);

// True when `name` exists and is the very file that `open` is reading
// (same device and inode, so hard and symbolic links count).
bool names_open_file(const char* name, std::FILE* open);

// True when both names exist and are the same file (same device and inode).
bool names_same_file(const char* a, const char* b);

// Opens `name` for reading as bytes. A directory, which would open and then
// fail on its first read, does not open: null with errno EISDIR.
FilePtr open_input_file(const char* name);

// Why a file did not open, from the errno its open left: "is a directory"
// for a directory, the system's text otherwise.
std::string open_failure_reason(int errno_value);

// True when `name` is the file or pipe standard output writes to. A terminal
// or a device such as /dev/null is shared harmlessly and does not count.
bool names_standard_output(const char* name);

}  // namespace keyswap
