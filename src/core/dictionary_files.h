// One dictionary of a pair opened for reading as keyswap reads it, with the
// refusal of a file that cannot serve as one: the step keyswap's run, the
// batch and the core interface take for each of the two files.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/text_reader.h"

namespace keyswap {

// Why a dictionary cannot serve: its name or, for a file that did not
// open, what failed ("cannot open from dictionary 'x.dic'"), and the reason.
struct DictionaryRefusal {
  std::string subject;
  std::string reason;
};

// Opens the file `name`, the pair's `role` ("from dictionary"), for reading.
std::optional<DictionaryRefusal> open_dictionary_file(const char* name, const char* role,
                                                      FilePtr& file);

// Starts `reader` over a dictionary's `stream`, which has looked at its
// first bytes then. A worksheet's first record starts with two NUL bytes,
// which no text dictionary does: that is a worksheet named where a
// dictionary belongs, and refused.
std::optional<DictionaryRefusal> start_dictionary_reader(std::FILE* stream, const char* name,
                                                         const char* role, TextReader& reader);

}  // namespace keyswap
