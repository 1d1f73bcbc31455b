#include <new>
#include <string>
#include <vector>

#include "catalogue/message_output.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "search/substitute.h"
#include "worksheet/charset.h"
#include "worksheet/label_batch.h"
#include "worksheet/label_body.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

constexpr std::size_t HEADER_SIZE = 4;

void append_header(std::string& out, std::uint16_t type, std::size_t length) {
  const char header[HEADER_SIZE] = {static_cast<char>(type & 0xFF), static_cast<char>(type >> 8),
                                    static_cast<char>(length & 0xFF),
                                    static_cast<char>((length >> 8) & 0xFF)};
  out.append(header, HEADER_SIZE);
}

}  // namespace

void fail_label_too_long() {
  fatal_error_about(LABEL_TOO_LONG,
                    "a translated label would be longer than a record can be (65535 bytes)");
}

void append_rewritten_label(std::string_view body, const SearchEngine& search,
                            SearchScratch& scratch, std::string& out,
                            std::vector<Replacement>* replacements) {
  const LabelBody label = split_label_body(body);
  if (!translatable(label)) {
    // Nothing to translate: the record goes back exactly as it was read.
    append_header(out, worksheet_settings.label_record_type, body.size());
    out.append(body);
    return;
  }
  const bool convert = worksheet_settings.convert_charset == 1;
  const std::size_t record_start = out.size();
  append_header(out, worksheet_settings.label_record_type, 0);
  out.append(label.leading);
  // Keywords are found in the PC form of the text, but every byte that is
  // not replaced comes from the label as stored, so an untouched label is
  // unchanged; only inserted replacements are brought into the worksheet set.
  SubstitutionText text{label.text, label.text, convert ? &pc_to_sheet : nullptr,
                        convert ? &sheet_to_pc : nullptr};
  // The record may not pass the largest body with the NUL and the trailing
  // bytes still to come: a label stops growing there, however much its
  // replacements would expand it.
  text.output_limit = out.size() + text_room(label);
  text.replacements = replacements;
  try {
    substitute_span(search, scratch, text, 0, false, out);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  if (out.size() > text.output_limit) fail_label_too_long();
  out += '\0';
  out.append(label.trailing);
  const std::size_t body_length = out.size() - record_start - HEADER_SIZE;
  out[record_start + 2] = static_cast<char>(body_length & 0xFF);
  out[record_start + 3] = static_cast<char>(body_length >> 8);
}

void rewrite_label(std::string_view body, const SearchEngine& search, SearchScratch& scratch,
                   std::string& record, std::vector<Replacement>* replacements) {
  record.clear();
  append_rewritten_label(body, search, scratch, record, replacements);
}

}  // namespace keyswap
