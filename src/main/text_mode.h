// The text mode: a plain text file translated with the keyword dictionary
// into a byte-for-byte copy in which whole-word keywords are replaced.
#pragma once

#include <cstdio>
#include <string_view>

#include "platform/file.h"
#include "search/search_engine.h"

namespace keyswap {

// Checks and opens both dictionaries and the output, loads the dictionary
// and translates `in` (named `in_name`) into the output, which replaces
// `out_name` once it is complete. Reports an output or dictionary that
// cannot be used ("\n" and MSG_NO_FILE, and a line on standard error) and
// returns false; returns true once the translation is complete. Every
// stream is closed on return.
bool translate_text_file(FilePtr in, const char* in_name, const char* out_name,
                         const char* from_name, const char* to_name);

// Translates the whole of `in` into `out`, in large blocks and with bounded
// memory however long the file or its lines. Read and write failures end
// the run, naming the file on standard error.
void translate_lines(std::FILE* in, std::string_view in_name, std::FILE* out,
                     std::string_view out_name, const SearchEngine& search);

}  // namespace keyswap
