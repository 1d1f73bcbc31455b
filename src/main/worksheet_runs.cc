#include "main/worksheet_runs.h"

#include "catalogue/message_output.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "main/run_input.h"
#include "main/translation_run.h"
#include "platform/file.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

// Opens and classifies the worksheet and gives its settings; null when it
// cannot be opened or is of a version that is refused (both reported).
FilePtr open_worksheet(const char* worksheet, WorksheetSettings& settings) {
  FilePtr in = open_run_input(worksheet, WORKSHEET_ROLE);
  if (!in) return in;
  use_large_buffer(in.get());  // before the first read, as setvbuf requires
  WorksheetKind kind = detect_worksheet_kind(in.get());
  if (kind == KIND_VERSION_6) {
    write_message(MSG_UNSUPPORTED);
    write_diagnostic(worksheet, localized("is a version-6 worksheet, which cannot be translated"));
    close_file(in);
    return in;
  }
  settings = settings_for_kind(kind);
  return in;
}

}  // namespace

int list_worksheet(const char* worksheet) {
  FilePtr in = open_worksheet(worksheet, worksheet_settings);
  if (!in) return 1;
  list_labels(std::move(in), worksheet);
  return 0;
}

int translate_worksheet_file(const char* worksheet, const char* out_name, const char* from_name,
                             const char* to_name) {
  WorksheetSettings settings;
  FilePtr in = open_worksheet(worksheet, settings);
  if (!in) return 1;
  const bool done = translate_file(TranslationKind::worksheet, settings, std::move(in), worksheet,
                                   out_name, from_name, to_name);
  return done ? 0 : 1;
}

}  // namespace keyswap
