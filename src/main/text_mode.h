// The text mode: a plain text file translated with the keyword dictionary
// into a byte-for-byte copy in which whole-word keywords are replaced.
#pragma once

#include <cstdio>

#include "dictionary/dictionary.h"
#include "platform/file.h"

namespace keyswap {

// Opens the output, then both dictionaries, loads the dictionary and
// translates `in` into the output. Reports an output or dictionary that
// cannot be opened ("\n" and MSG_NO_FILE) and returns false; returns true
// once the translation is complete. Every stream is closed on return.
bool translate_text_file(FilePtr in, const char* out_name, const char* from_name,
                         const char* to_name);

// Translates the whole of `in` into `out`, in large blocks and with bounded
// memory however long the file or its lines. Read and write failures end
// the run.
void translate_lines(std::FILE* in, std::FILE* out, Dictionary& dictionary);

}  // namespace keyswap
