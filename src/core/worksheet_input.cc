/*
 * Maps the kind detected from a worksheet stream to either walking settings or a refusal, which is
 * returned rather than raised.
 */
#include "core/worksheet_input.h"

#include <string>

#include "catalogue/catalogue.h"
#include "i18n/localized.h"

namespace keyswap {

WorksheetInput classify_worksheet_input(std::FILE* in, std::string_view name) {
  WorksheetInput input;
  const WorksheetKind kind = detect_worksheet_kind(in);
  if (kind == WorksheetKind::version_6) {
    input.refusal =
        RunFailure{.text = {},
                   .subject = std::string(name),
                   .reason = localized("is a version-6 worksheet, which cannot be translated"),
                   .lines = FailureLines::subject_and_reason,
                   .message = MSG_UNSUPPORTED};
    // The settings are still default-constructed here, so callers must check `refusal` before
    // using them.
    return input;
  }
  input.settings = settings_for_kind(kind);
  return input;
}

}  // namespace keyswap
