#include "dictionary/translation_files.h"

#include <array>
#include <cerrno>

#include "fatal/diagnostic.h"
#include "platform/output_refusal.h"

namespace keyswap {

namespace {

// Opens one dictionary for text reading; the reason it cannot serve as one,
// or empty. A worksheet's first record starts with two NUL bytes, which no
// text dictionary does: that is a worksheet named where a dictionary
// belongs.
std::string open_dictionary(const char* name, FilePtr& file, TextReader& reader) {
  file = open_input_file(name);
  if (!file) return open_failure_reason(errno);
  reader = make_text_reader(file.get(), name);
  if (starts_with_two_nuls(reader)) {
    file.reset();
    return "looks like a worksheet, not a dictionary";
  }
  return {};
}

}  // namespace

std::optional<FileRefusal> open_translation_files(const TranslationNames& names,
                                                  TranslationFiles& files) {
  const std::array<ProtectedFile, 4> read_by_the_run = {
      ProtectedFile{nullptr, names.in, names.input_role},
      ProtectedFile{names.from, nullptr, "the from dictionary"},
      ProtectedFile{names.to, nullptr, "the to dictionary"},
      ProtectedFile{names.catalogue, nullptr, "the message catalogue"},
  };
  std::string reason = output_refusal(names.out, read_by_the_run);
  if (!reason.empty()) return FileRefusal{names.out, reason};
  reason = open_dictionary(names.from, files.from, files.from_reader);
  if (!reason.empty()) return FileRefusal{names.from, reason};
  reason = open_dictionary(names.to, files.to, files.to_reader);
  if (!reason.empty()) {
    files.from.reset();
    return FileRefusal{names.to, reason};
  }
  reason = existing_output_refusal(names.out, names.out_kind);
  if (!reason.empty()) {
    close_dictionaries(files);
    return FileRefusal{names.out, reason};
  }
  if (!open_replaced_output(names.out, files.out)) {
    reason = open_failure_reason(errno);
    close_dictionaries(files);
    return FileRefusal{names.out, reason};
  }
  return std::nullopt;
}

void close_dictionaries(TranslationFiles& files) {
  close_file(files.from);
  close_file(files.to);
}

}  // namespace keyswap
