#include <new>
#include <span>
#include <string>
#include <vector>

#include "catalogue/message_output.h"
#include "dictionary/dictionary.h"
#include "dictionary/substitute.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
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

[[noreturn]] void fail_label_too_long() {
  fatal_error_about(LABEL_TOO_LONG,
                    "a translated label would be longer than a record can be (65535 bytes)");
}

}  // namespace

void append_rewritten_label(std::string_view body, Dictionary& dictionary, std::string& out,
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
    substitute_span(dictionary, text, 0, false, out);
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

void rewrite_label(std::string_view body, Dictionary& dictionary, std::string& record,
                   std::vector<Replacement>* replacements) {
  record.clear();
  append_rewritten_label(body, dictionary, record, replacements);
}

namespace {

// Appends the batch's records to `out` in their order: what stood before
// each label, then the label rewritten with its translated text. The
// records before a label, its header and its leading bytes lie together in
// the block, and so do its NUL and trailing bytes: each such run is copied
// with one append, and a label that keeps its text goes with the records
// before it.
void append_batch(LabelBatch& batch, std::string& out) {
  BatchReader reader;
  std::span<const Replacement> replacements;
  for (std::size_t i = 0; i < batch.bodies.size(); ++i) {
    const std::string_view body = batch.bodies[i];
    const LabelBody& label = batch.labels[i];
    const char* record = body.data() - HEADER_SIZE;
    const char* run = batch.before[i].empty() ? record : batch.before[i].data();
    if (!translatable(label)) {
      out.append(run, body.data() + body.size());
      continue;
    }
    const std::string_view text = next_batch_translation(batch, reader, label, replacements);
    if (text.size() > text_room(label)) fail_label_too_long();
    // The run up to the label's text, with the new length in its header.
    const std::size_t length = body.size() - label.text.size() + text.size();
    const std::size_t header_at = out.size() + static_cast<std::size_t>(record - run);
    out.append(run, label.leading.data() + label.leading.size());
    out[header_at + 2] = static_cast<char>(length & 0xFF);
    out[header_at + 3] = static_cast<char>((length >> 8) & 0xFF);
    out.append(text);
    // The NUL and the trailing bytes follow the text in the body.
    out.append(body.substr(label.leading.size() + label.text.size()));
  }
}

void translate_batch(LabelBatch& batch, Dictionary& dictionary, std::string& out) {
  if (translate_label_batch(batch, dictionary)) {
    append_batch(batch, out);
    return;
  }
  for (std::size_t i = 0; i < batch.bodies.size(); ++i) {
    out.append(batch.before[i]);
    append_rewritten_label(batch.bodies[i], dictionary, out);
  }
}

}  // namespace

void translate_labels(std::FILE* in, std::string_view name, std::FILE* out,
                      std::string_view out_name, Dictionary& dictionary) {
  RecordWalk walk = start_walk(in, name, out, out_name);
  LabelBatch batch;
  reserve_label_batch(batch);
  while (next_label_batch(walk, batch)) translate_batch(batch, dictionary, walk.output);
}

}  // namespace keyswap
