#include <array>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "catalogue/message_output.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "i18n/localized.h"
#include "platform/output_refusal.h"
#include "platform/replaced_output.h"
#include "platform/text_writer.h"
#include "worksheet/charset.h"
#include "worksheet/label_body.h"
#include "worksheet/record_format.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

constexpr std::string_view LISTING_ROLE = to_localize("listing");

// The label text and its two line ends; false if a write fell short.
bool write_label_text(std::FILE* listing, std::string_view text) {
  return write_text(listing, text) && write_text(listing, "\n\n");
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

std::string name_with_extension(std::string_view name, std::string_view extension) {
  // Only a dot in the last component is an extension; a dot in a directory
  // name (a.b\report) or a drive (C:) leaves the whole name as the stem.
  const std::size_t stop = name.find_last_of(".:\\/");
  const bool has_extension = stop != std::string_view::npos && name[stop] == '.';
  std::string result(has_extension ? name.substr(0, stop) : name);
  result += extension;
  return result;
}

void write_label_line(std::FILE* listing, std::string_view text) {
  if (!write_label_text(listing, text)) fatal_error(FILE_WRITE_ERROR);
}

void list_labels(FilePtr in, const char* worksheet_name) {
  std::string converted;
  std::string listing_name;
  try {
    converted.reserve(MAX_RECORD_LENGTH);
    listing_name = name_with_extension(worksheet_name, ".lst");
  } catch (const std::bad_alloc&) {
    fatal_error_about(OUT_OF_MEMORY, localized("out of memory"));
  }
  ReplacedOutput listing;
  open_listing(in, listing_name, listing);
  const bool convert = worksheet_settings.convert_charset == 1;
  RecordWalk walk = start_walk(in.get(), worksheet_name, nullptr);
  std::string_view body;
  while (next_label_record(walk, body)) {
    std::string_view text = split_label_body(body).text;
    if (convert) {
      translate_text(sheet_to_pc, text, converted);
      text = converted;
    }
    if (!write_label_text(listing.file.get(), text)) {
      fatal_error_about(FILE_WRITE_ERROR, file_failure("write", LISTING_ROLE, listing_name),
                        system_reason(errno));
    }
  }
  commit_output_or_fail(listing);
}

}  // namespace keyswap
