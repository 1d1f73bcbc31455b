#include "platform/console.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace keyswap {

namespace {

// Whether the last byte written to standard output was something other than
// a line end: the banner and every catalogue message leave the line open.
bool stdout_line_open = false;

bool stdout_is_terminal() {
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

void end_line_hook() { end_stdout_line_on_terminal(); }

}  // namespace

void write_stdout(std::string_view text) {
  // An empty view may carry no pointer at all, which fwrite must not get.
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  stdout_line_open = text.back() != '\n';
}

void end_stdout_line_on_terminal() {
  if (stdout_line_open && stdout_is_terminal()) write_stdout("\n");
}

void end_stdout_line_at_exit() { std::atexit(end_line_hook); }

}  // namespace keyswap
