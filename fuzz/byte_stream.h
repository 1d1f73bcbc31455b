// A read-only stream over bytes held in memory, so that the parsers, which
// read from <cstdio> streams, can be fed each fuzz input without touching
// the disk.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/file.h"

namespace keyswap::fuzzing {

inline FilePtr stream_over(std::string_view bytes) {
  // A memory stream of size 0 is refused on some C libraries; an empty
  // device reads the same way.
  if (bytes.empty()) return FilePtr(std::fopen("/dev/null", "rb"));
  return FilePtr(::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
}

// Ends the fuzz run as a finding, with a line saying which property broke.
[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  __builtin_trap();
}

}  // namespace keyswap::fuzzing
