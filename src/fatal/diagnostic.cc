#include "fatal/diagnostic.h"

#include <cstdio>
#include <cstring>

#include "fatal/fatal_error.h"

namespace keyswap {

void write_diagnostic(std::string_view subject, std::string_view reason) {
  // One buffer, one write: the line arrives whole even when other runs share
  // the same standard error.
  std::string line = "keyswap: ";
  if (!subject.empty()) {
    line += subject;
    line += ": ";
  }
  line += reason;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string system_reason(int errno_value) { return std::strerror(errno_value); }

void fatal_error_about(std::string_view text, std::string_view subject, std::string_view reason) {
  write_diagnostic(subject, reason);
  fatal_error(text);
}

}  // namespace keyswap
