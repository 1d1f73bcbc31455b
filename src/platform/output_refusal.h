// The files an output must never be: writing it would destroy what the run
// reads, or mix the output with the run's own messages.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace keyswap {

// A file the run reads, known by its name or by its open stream.
struct ProtectedFile {
  const char* name = nullptr;  // null: known by `open` only
  std::FILE* open = nullptr;   // null: known by `name` only
  std::string_view role;       // "the input worksheet", "the from dictionary"
};

// Why `out_name` may not be written: "is " and the role of the protected
// file it is (same device and inode, whatever the spelling or link), or "is
// standard output" when it is the file or pipe standard output goes to.
// Empty when it may be written.
std::string output_refusal(const char* out_name, std::span<const ProtectedFile> protected_files);

// What a run writes: a worksheet, or a text (a translated text, a listing).
enum class OutputKind { worksheet, text };

// Why an existing `out_name` may not be replaced by an output of `kind`:
// it is a regular file of the other kind, so the names were most likely
// given in the wrong order. A worksheet begins with two NUL bytes, which no
// text does; a file holding anything else is no worksheet. Empty files,
// devices, FIFOs and files that cannot be read are never refused. Empty
// when it may be replaced.
std::string existing_output_refusal(const char* out_name, OutputKind kind);

}  // namespace keyswap
