#include "console/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace keyswap {

namespace {

// Whether the last byte written to standard output was something other than
// a line end: the banner and every catalogue message leave the line open.
bool stdout_line_open = false;
// Set once close_stdout has run: the stream may not be touched after that.
bool stdout_closed = false;

bool stdout_is_terminal() {
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

void end_line_hook() { end_stdout_line_on_terminal(); }

}  // namespace

void write_stdout(std::string_view text) {
  // An empty view may carry no pointer at all, which fwrite must not get.
  if (text.empty() || stdout_closed) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  stdout_line_open = text.back() != '\n';
}

void end_stdout_line_on_terminal() {
  if (stdout_line_open && stdout_is_terminal()) write_stdout("\n");
}

void end_stdout_line_at_exit() { std::atexit(end_line_hook); }

void flush_stdout() {
  if (!stdout_closed) std::fflush(stdout);
}

bool close_stdout() {
  errno = 0;
  // A write that failed before the flush leaves only the error flag behind.
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  int error = errno;
  stdout_closed = true;
  const bool closed = std::fclose(stdout) == 0;
  if (error == 0) error = errno;
  errno = error != 0 ? error : EIO;
  return flushed && closed;
}

}  // namespace keyswap
