#include "main/worksheet_runs.h"

#include <array>
#include <cerrno>
#include <new>
#include <string>

#include "catalogue/message_output.h"
#include "core/worksheet_input.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "main/run_input.h"
#include "main/translation_run.h"
#include "platform/file.h"
#include "platform/output_refusal.h"
#include "platform/replaced_output.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

constexpr std::string_view LISTING_ROLE = to_localize("listing");

// Opens and classifies the worksheet and gives its settings; null when it
// cannot be opened or is of a version that is refused (both reported).
FilePtr open_worksheet(const char* worksheet, WorksheetSettings& settings) {
  FilePtr in = open_run_input(worksheet, WORKSHEET_ROLE);
  if (!in) return in;
  use_large_buffer(in.get());  // before the first read, as setvbuf requires
  WorksheetInput input = classify_worksheet_input(in.get(), worksheet);
  if (input.refusal) {
    write_message(input.refusal->message);
    write_diagnostic(input.refusal->subject, input.refusal->reason);
    close_file(in);
    return in;
  }
  settings = input.settings;
  return in;
}

[[noreturn]] void refuse_listing(FilePtr& in, const std::string& subject,
                                 const std::string& reason) {
  write_message(MSG_NO_FILE);
  write_diagnostic(subject, reason);
  close_file(in);
  std::exit(1);
}

// Opens the listing once it is known to be none of the files the run reads
// (`keyswap report.lst` must not truncate the very worksheet it lists), nor
// standard output, nor an existing worksheet; a refusal ends the run.
void open_listing(FilePtr& in, const std::string& listing_name, ReplacedOutput& listing) {
  const std::array<ProtectedFile, 2> read_by_the_run = {
      ProtectedFile{nullptr, in.get(), to_localize("the input worksheet")},
      ProtectedFile{loaded_catalogue_file().c_str(), nullptr, to_localize("the message catalogue")},
  };
  std::string reason = output_refusal(listing_name.c_str(), read_by_the_run);
  if (reason.empty()) reason = existing_output_refusal(listing_name.c_str(), OutputKind::text);
  if (!reason.empty()) refuse_listing(in, listing_name, reason);
  listing.role = LISTING_ROLE;
  if (!open_replaced_output(listing_name.c_str(), listing)) {
    refuse_listing(in, file_failure("create", LISTING_ROLE, listing_name),
                   open_failure_reason(errno));
  }
  use_large_buffer(listing.file.get());
}

}  // namespace

int list_worksheet(const char* worksheet) {
  WorksheetSettings settings;
  FilePtr in = open_worksheet(worksheet, settings);
  if (!in) return 1;
  std::string listing_name;
  try {
    listing_name = name_with_extension(worksheet, ".lst");
  } catch (const std::bad_alloc&) {
    fatal_error_about(OUT_OF_MEMORY, localized("out of memory"));
  }
  ReplacedOutput listing;
  open_listing(in, listing_name, listing);
  // The process ends as it would have where a failure arose; the exit
  // removes the temporary file.
  if (auto failure = failure_of([&] {
        write_label_listing(in.get(), worksheet, settings, listing.file.get(), listing_name);
      })) {
    end_with_failure(*failure);
  }
  if (auto failure = commit_output_failure(listing)) end_with_failure(*failure);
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
