/*
 * Opens a run's dictionaries and output, stopping at the first refusal, which goes back to the
 * caller as a value instead of being reported here. Both dictionaries are held open while an
 * existing output is examined, so a refusal from then on has to release them. The output is
 * created last, which leaves nothing on disk to undo.
 */
#include "main/translation_files.h"

#include <array>
#include <cerrno>

#include "core/dictionary_files.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "platform/output_refusal.h"

namespace keyswap {

namespace {

// Opens one dictionary, the run's `role`, for text reading; why it cannot
// serve as one, or nothing.
std::optional<FileRefusal> open_dictionary(const char* name, const char* role, FilePtr& file,
                                           TextReader& reader) {
  auto refusal = open_dictionary_file(name, role, file);
  // Runs only on a file that opened; its refusal shares the cleanup below.
  if (!refusal) refusal = start_dictionary_reader(file.get(), name, role, reader);
  if (!refusal) return std::nullopt;
  file.reset();
  return FileRefusal{std::move(refusal->subject), std::move(refusal->reason)};
}

}  // namespace

std::optional<FileRefusal> open_translation_files(const TranslationNames& names,
                                                  TranslationFiles& files) {
  // The input is matched by its open stream, the other three by name.
  const std::array<ProtectedFile, 4> read_by_the_run = {
      ProtectedFile{nullptr, names.in, names.input_role},
      ProtectedFile{names.from, nullptr, to_localize("the from dictionary")},
      ProtectedFile{names.to, nullptr, to_localize("the to dictionary")},
      ProtectedFile{names.catalogue, nullptr, to_localize("the message catalogue")},
  };
  std::string reason = output_refusal(names.out, read_by_the_run);
  if (!reason.empty()) return FileRefusal{names.out, reason};
  if (auto refusal = open_dictionary_pair(names.from, names.to, files)) return refusal;
  // Waits for the dictionaries, so a bad dictionary is reported ahead of an output of the wrong
  // kind.
  reason = existing_output_refusal(names.out, names.out_kind);
  if (!reason.empty()) {
    close_dictionaries(files);
    return FileRefusal{names.out, reason};
  }
  if (!open_replaced_output(names.out, files.out)) {
    // Taken before the dictionaries are closed, since closing may change errno.
    reason = open_failure_reason(errno);
    close_dictionaries(files);
    return FileRefusal{file_failure("create", "output", names.out), reason};
  }
  return std::nullopt;
}

std::optional<FileRefusal> open_dictionary_pair(const char* from, const char* to,
                                                TranslationFiles& files) {
  if (auto refusal =
          open_dictionary(from, to_localize("from dictionary"), files.from, files.from_reader)) {
    return refusal;
  }
  if (auto refusal = open_dictionary(to, to_localize("to dictionary"), files.to, files.to_reader)) {
    // `open_dictionary` released only its own file, so the from dictionary is closed here.
    files.from.reset();
    return refusal;
  }
  return std::nullopt;
}

void close_dictionaries(TranslationFiles& files) {
  close_file(files.from);
  close_file(files.to);
}

}  // namespace keyswap
