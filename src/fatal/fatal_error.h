// The one way a run ends on a failure it cannot recover from.
#pragma once

#include <string_view>

namespace keyswap {

// The texts every subsystem may end a run with.
inline constexpr std::string_view OUT_OF_MEMORY = "Out of memory";
inline constexpr std::string_view ENTRY_ALLOCATION_FAILURE = "Memory allocation failure.";
inline constexpr std::string_view FILE_READ_ERROR = "File Read Error";
inline constexpr std::string_view FILE_WRITE_ERROR = "File write Error";
inline constexpr std::string_view LABEL_TOO_LONG = "Label too long";

// Writes `text` and a line end to standard output and ends the process with
// status 1. The exit flushes and closes every open stream, so whatever a run
// had already written stays in its file.
[[noreturn]] void fatal_error(std::string_view text);

// What fatal_error writes, without ending the process. fatal_error,
// fatal_error_about and this each live in a file of their own, so that a
// test harness can replace the two that end the process at link time.
void write_fatal_text(std::string_view text);

}  // namespace keyswap
