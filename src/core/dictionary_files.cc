/*
 * Two steps ready one dictionary for loading, each giving a refusal as a value, or nullopt to go
 * on: one opens the file into the caller's owner, the other starts the caller's reader.
 */
#include "core/dictionary_files.h"

#include <cerrno>

#include "fatal/diagnostic.h"
#include "i18n/localized.h"

namespace keyswap {

std::optional<DictionaryRefusal> open_dictionary_file(const char* name, const char* role,
                                                      FilePtr& file) {
  file = open_input_file(name);
  if (!file) return DictionaryRefusal{file_failure("open", role, name), open_failure_reason(errno)};
  return std::nullopt;
}

std::optional<DictionaryRefusal> start_dictionary_reader(std::FILE* stream, const char* name,
                                                         const char* role, TextReader& reader) {
  reader = make_text_reader(stream, name);
  // Set after the assignment above, which replaces the whole reader.
  reader.role = role;
  if (starts_with_two_nuls(reader)) {
    return DictionaryRefusal{name, localized("looks like a worksheet, not a dictionary")};
  }
  return std::nullopt;
}

}  // namespace keyswap
