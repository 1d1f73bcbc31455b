#include <new>
#include <string>

#include "catalogue/message_output.h"
#include "dictionary/dictionary.h"
#include "dictionary/substitute.h"
#include "fatal/fatal_error.h"
#include "worksheet/charset.h"
#include "worksheet/label_body.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

void append_header(std::string& record, std::uint16_t type, std::size_t length) {
  record += static_cast<char>(type & 0xFF);
  record += static_cast<char>(type >> 8);
  record += static_cast<char>(length & 0xFF);
  record += static_cast<char>((length >> 8) & 0xFF);
}

}  // namespace

void rewrite_label(const RecordBuffer& buffer, Dictionary& dictionary, std::string& record,
                   std::vector<Replacement>* replacements) {
  const LabelBody label = split_label_body(buffer);
  record.clear();
  if (!label.terminated || label.text.empty()) {
    // Nothing to translate: the record goes back exactly as it was read.
    append_header(record, worksheet_settings.label_record_type, buffer.length);
    record.append(buffer.bytes.data(), buffer.length);
    return;
  }
  const bool convert = worksheet_settings.convert_charset == 1;
  append_header(record, worksheet_settings.label_record_type, 0);
  record.append(label.leading);
  // Keywords are found in the PC form of the text, but every byte that is
  // not replaced comes from the label as stored, so an untouched label is
  // unchanged; only inserted replacements are brought into the worksheet set.
  SubstitutionText text{label.text, label.text, convert ? &pc_to_sheet : nullptr,
                        convert ? &sheet_to_pc : nullptr};
  // The record may not pass the largest body with the NUL and the trailing
  // bytes still to come: a label stops growing there, however much its
  // replacements would expand it.
  text.output_limit = 4 + MAX_RECORD_LENGTH - 1 - label.trailing.size();
  text.replacements = replacements;
  try {
    substitute_span(dictionary, text, 0, false, record);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  if (record.size() > text.output_limit) fatal_error(LABEL_TOO_LONG);
  record += '\0';
  record.append(label.trailing);
  const std::size_t body_length = record.size() - 4;
  record[2] = static_cast<char>(body_length & 0xFF);
  record[3] = static_cast<char>(body_length >> 8);
}

void translate_labels(std::FILE* in, std::FILE* out, Dictionary& dictionary) {
  RecordBuffer buffer = make_record_buffer();
  std::string record;
  try {
    record.reserve(MAX_RECORD_LENGTH + 4);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  // Detection has read past the first record's header.
  if (std::fseek(in, 0, SEEK_SET) != 0) fatal_error(FILE_READ_ERROR);
  while (next_label_record(in, out, buffer) == 1) {
    rewrite_label(buffer, dictionary, record);
    if (std::fwrite(record.data(), 1, record.size(), out) != record.size()) {
      fatal_error(FILE_WRITE_ERROR);
    }
  }
}

}  // namespace keyswap
