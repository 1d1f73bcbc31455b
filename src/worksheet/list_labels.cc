#include <cerrno>
#include <new>
#include <string>

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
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

// The label text and its two line ends; false if a write fell short.
bool write_label_text(std::FILE* listing, std::string_view text) {
  return write_text(listing, text) && write_text(listing, "\n\n");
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
  if (!write_label_text(listing, text)) raise_failure(FILE_WRITE_ERROR);
}

void write_label_listing(std::FILE* in, std::string_view name, const WorksheetSettings& settings,
                         std::FILE* listing, std::string_view listing_name) {
  std::string converted;
  try {
    converted.reserve(MAX_RECORD_LENGTH);
  } catch (const std::bad_alloc&) {
    raise_failure_about(OUT_OF_MEMORY, localized("out of memory"));
  }
  const bool convert = settings.convert_charset;
  RecordWalk walk = start_walk(in, name, nullptr, settings);
  std::string_view body;
  while (next_label_record(walk, body)) {
    std::string_view text = split_label_body(body).text;
    if (convert) {
      translate_text(sheet_to_pc, text, converted);
      text = converted;
    }
    if (!write_label_text(listing, text)) {
      raise_failure_about(FILE_WRITE_ERROR, file_failure("write", "listing", listing_name),
                          system_reason(errno));
    }
  }
}

}  // namespace keyswap
