#include <cstring>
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

// Room for what lies between the texts of a batch: far more than most
// batches need, and a batch that needs more grows it once.
constexpr std::size_t BETWEEN_RESERVE = std::size_t{1} << 20;

// A batch translated where it lies in the block, with what lies between its
// texts set aside meanwhile.
struct BlockBatch {
  LabelBatch labels;
  std::vector<std::size_t> texts;  // the batch's translatable labels, by index
  std::string between;             // the bytes between one text and the next
};

// `at`, which lies in the walk's block, as a byte that may be written.
char* writable(RecordWalk& walk, const char* at) {
  return walk.block.data() + (at - walk.block.data());
}

const char* text_end(const LabelBody& label) { return label.text.data() + label.text.size(); }

// Sets aside the bytes between each translatable text and the next (the
// NUL, trailing bytes, records that are not labels, labels with nothing to
// translate, and the next label's header and leading bytes) and zeroes them
// in the block.
void set_between_aside(RecordWalk& walk, BlockBatch& batch) {
  batch.between.clear();
  const std::vector<LabelBody>& labels = batch.labels.labels;
  for (std::size_t j = 0; j + 1 < batch.texts.size(); ++j) {
    const char* from = text_end(labels[batch.texts[j]]);
    const char* to = labels[batch.texts[j + 1]].text.data();
    batch.between.append(from, to);
    std::memset(writable(walk, from), 0, static_cast<std::size_t>(to - from));
  }
}

void put_between_back(RecordWalk& walk, const BlockBatch& batch) {
  const std::vector<LabelBody>& labels = batch.labels.labels;
  const char* saved = batch.between.data();
  for (std::size_t j = 0; j + 1 < batch.texts.size(); ++j) {
    const char* from = text_end(labels[batch.texts[j]]);
    const auto size = static_cast<std::size_t>(labels[batch.texts[j + 1]].text.data() - from);
    std::memcpy(writable(walk, from), saved, size);
    saved += size;
  }
}

void patch_length(std::string& out, std::size_t header_at, std::size_t length) {
  out[header_at + 2] = static_cast<char>(length & 0xFF);
  out[header_at + 3] = static_cast<char>((length >> 8) & 0xFF);
}

// In `out` from `text_at` on, the translated texts of the batch stand where
// the scan put them, each followed by as many zeros as there were bytes
// between it and the next text: each translation ends at its first NUL,
// since no replacement holds one. The bytes set aside go back over the
// zeros, and each label's header gets its new length; `header_at` is where
// the first one's header is in `out`.
void restore_records(const BlockBatch& batch, std::string& out, std::size_t header_at,
                     std::size_t text_at) {
  const std::vector<LabelBody>& labels = batch.labels.labels;
  const std::vector<std::string_view>& bodies = batch.labels.bodies;
  const char* saved = batch.between.data();
  for (std::size_t j = 0;; ++j) {
    const std::size_t i = batch.texts[j];
    const auto* nul =
        static_cast<const char*>(std::memchr(out.data() + text_at, '\0', out.size() - text_at));
    const auto translated = static_cast<std::size_t>(nul - (out.data() + text_at));
    if (translated > text_room(labels[i])) fail_label_too_long();
    patch_length(out, header_at, bodies[i].size() - labels[i].text.size() + translated);
    if (j + 1 == batch.texts.size()) return;
    const char* next_text = labels[batch.texts[j + 1]].text.data();
    const auto size = static_cast<std::size_t>(next_text - text_end(labels[i]));
    const std::size_t between_at = text_at + translated;
    std::memcpy(out.data() + between_at, saved, size);
    saved += size;
    const char* next_header = bodies[batch.texts[j + 1]].data() - HEADER_SIZE;
    header_at = between_at + static_cast<std::size_t>(next_header - text_end(labels[i]));
    text_at = between_at + size;
  }
}

// Translates the batch where it lies in the block, straight into `out`: the
// stretch from its first translatable text to its last is scanned as one
// text, with what lies between the texts zeroed. A NUL is neither a letter
// nor a digit and in no keyword, so it bounds a text exactly as the text's
// own start and end do, and each label is translated as if alone. Returns
// false, with `out` and the block as they were, when the translation grew
// by more than a record can hold: the labels are then translated one by
// one, so that one that grows too long is found and reported as it would
// be alone.
bool translate_in_block(RecordWalk& walk, BlockBatch& batch, Dictionary& dictionary,
                        std::string& out) {
  const LabelBatch& labels = batch.labels;
  batch.texts.clear();
  for (std::size_t i = 0; i < labels.labels.size(); ++i) {
    if (translatable(labels.labels[i])) batch.texts.push_back(i);
  }
  const char* batch_begin = labels.bodies.front().data() - HEADER_SIZE;
  const char* batch_end = labels.bodies.back().data() + labels.bodies.back().size();
  if (batch.texts.empty()) {
    out.append(batch_begin, batch_end);
    return true;
  }
  const LabelBody& first = labels.labels[batch.texts.front()];
  const LabelBody& last = labels.labels[batch.texts.back()];
  const std::string_view stretch(first.text.data(),
                                 static_cast<std::size_t>(text_end(last) - first.text.data()));
  const std::size_t out_at = out.size();
  const std::size_t header_at =
      out_at + static_cast<std::size_t>(labels.bodies[batch.texts.front()].data() - HEADER_SIZE -
                                        batch_begin);
  const bool convert = worksheet_settings.convert_charset == 1;
  try {
    set_between_aside(walk, batch);
    out.append(batch_begin, stretch.data());
    SubstitutionText text{stretch, stretch, convert ? &pc_to_sheet : nullptr,
                          convert ? &sheet_to_pc : nullptr};
    text.output_limit = out.size() + stretch.size() + MAX_RECORD_LENGTH;
    const std::size_t text_at = out.size();
    substitute_span(dictionary, text, 0, false, out);
    if (out.size() > text.output_limit) {
      put_between_back(walk, batch);
      out.resize(out_at);
      return false;
    }
    out.append(stretch.data() + stretch.size(), batch_end);
    restore_records(batch, out, header_at, text_at);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  return true;
}

void translate_batch(RecordWalk& walk, BlockBatch& batch, Dictionary& dictionary,
                     std::string& out) {
  if (translate_in_block(walk, batch, dictionary, out)) return;
  const LabelBatch& labels = batch.labels;
  for (std::size_t i = 0; i < labels.bodies.size(); ++i) {
    out.append(labels.before[i]);
    append_rewritten_label(labels.bodies[i], dictionary, out);
  }
}

}  // namespace

void translate_labels(std::FILE* in, std::string_view name, std::FILE* out,
                      std::string_view out_name, Dictionary& dictionary) {
  RecordWalk walk = start_walk(in, name, out, out_name);
  BlockBatch batch;
  reserve_label_batch(batch.labels);
  try {
    batch.texts.reserve(BATCH_LABELS);
    batch.between.reserve(BETWEEN_RESERVE);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  while (next_label_batch(walk, batch.labels)) {
    translate_batch(walk, batch, dictionary, walk.output);
  }
}

}  // namespace keyswap
