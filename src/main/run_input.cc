/*
 * Opens a run's first file and reports a failure itself, so callers only test for null.
 */
#include "main/run_input.h"

#include <cerrno>

#include "catalogue/message_output.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"

namespace keyswap {

FilePtr open_run_input(const char* name, std::string_view role, std::string_view hint) {
  FilePtr in = open_input_file(name);
  if (!in) {
    write_message(MSG_NO_INPUT);
    // `hint` defaults to an empty view, which `localized` returns as it is, so nothing is
    // appended.
    write_diagnostic(file_failure("open", role, name),
                     open_failure_reason(errno).append(localized(hint)));
  }
  return in;
}

}  // namespace keyswap
