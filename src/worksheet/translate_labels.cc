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

// A label body where the walk found it.
struct RecordBuffer {
  std::string_view bytes;
  std::size_t length = 0;
};

LabelBody split_label_body(const RecordBuffer& buffer) {
  return keyswap::split_label_body(buffer.bytes.substr(0, buffer.length));
}

// Builds the record for the label held in `buffer` into `record`, which
// keeps its capacity from one label to the next: a walk allocates only when
// a label outgrows every earlier one.
void rewrite_label(const RecordBuffer& buffer, Dictionary& dictionary, std::string& record) {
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
  try {
    substitute_span(dictionary,
                    SubstitutionText{label.text, label.text, convert ? &pc_to_sheet : nullptr,
                                     convert ? &sheet_to_pc : nullptr},
                    0, false, record);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  record += '\0';
  record.append(label.trailing);
  const std::size_t body_length = record.size() - 4;
  if (body_length > MAX_RECORD_LENGTH) fatal_error(LABEL_TOO_LONG);
  record[2] = static_cast<char>(body_length & 0xFF);
  record[3] = static_cast<char>(body_length >> 8);
}

}  // namespace

void translate_labels(std::FILE* in, std::string_view name, std::FILE* out,
                      Dictionary& dictionary) {
  RecordWalk walk = start_walk(in, name, out);
  std::string record;
  try {
    record.reserve(MAX_RECORD_LENGTH + 4);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  std::string_view body;
  while (next_label_record(walk, body)) {
    rewrite_label(RecordBuffer{body, body.size()}, dictionary, record);
    walk.output.append(record);
  }
}

}  // namespace keyswap
