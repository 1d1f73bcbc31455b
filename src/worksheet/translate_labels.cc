#include <array>
#include <new>
#include <string>
#include <vector>

#include "catalogue/message_output.h"
#include "dictionary/dictionary.h"
#include "dictionary/substitute.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "worksheet/charset.h"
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
  if (!label.terminated || label.text.empty()) {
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

// Labels are translated in batches of those that follow one another in the
// block already read: at most this many, holding at most this much text.
constexpr std::size_t BATCH_LABELS = 1024;
constexpr std::size_t BATCH_TEXT = std::size_t{1} << 16;
// Halves shorter than this are not worth scanning together.
constexpr std::size_t HALF_MIN = 512;

// A batch: the label bodies, the records before each (in the block, not yet
// copied; none before the first), and the texts joined for translation.
struct LabelBatch {
  std::vector<std::string_view> before;
  std::vector<std::string_view> bodies;
  std::vector<LabelBody> labels;  // the bodies split, once joined
  std::string joined;
  std::array<std::string, 2> translated;
};

bool translatable(const LabelBody& label) { return label.terminated && !label.text.empty(); }

SubstitutionText batch_text(std::string_view text) {
  const bool convert = worksheet_settings.convert_charset == 1;
  SubstitutionText seen{text, text, convert ? &pc_to_sheet : nullptr,
                        convert ? &sheet_to_pc : nullptr};
  // Beyond this one of the labels has grown by more than a record can hold,
  // and the batch is done again label by label, each held to its own limit.
  seen.output_limit = text.size() + MAX_RECORD_LENGTH;
  return seen;
}

// Translates the texts of the batch's labels, joined with a NUL after each,
// and returns false if the output passed its limit. No keyword and no
// replacement holds a NUL, and a NUL is neither a letter nor a digit, so it
// bounds a text exactly as the text's own start and end do: each label is
// translated as if alone, and its translation ends at the next NUL. Long
// batches are cut after a NUL near the middle and the halves are scanned
// together.
bool translate_joined(LabelBatch& batch, Dictionary& dictionary) {
  batch.joined.clear();
  batch.labels.clear();
  for (std::string_view body : batch.bodies) {
    const LabelBody& label = batch.labels.emplace_back(split_label_body(body));
    if (!translatable(label)) continue;
    batch.joined.append(label.text);
    batch.joined += '\0';
  }
  for (std::string& half : batch.translated) half.clear();
  const std::string_view joined = batch.joined;
  const std::size_t cut =
      joined.size() >= 2 * HALF_MIN ? joined.find('\0', joined.size() / 2) : std::string_view::npos;
  try {
    if (cut == std::string_view::npos || cut + 1 >= joined.size()) {
      const SubstitutionText whole = batch_text(joined);
      substitute_span(dictionary, whole, 0, false, batch.translated[0]);
      return batch.translated[0].size() <= whole.output_limit;
    }
    const std::array<SubstitutionText, 2> halves = {batch_text(joined.substr(0, cut + 1)),
                                                    batch_text(joined.substr(cut + 1))};
    const std::array<SubstitutionJob, 2> jobs = {
        SubstitutionJob{halves[0], 0, false, batch.translated[0]},
        SubstitutionJob{halves[1], 0, false, batch.translated[1]}};
    std::array<std::size_t, 2> stops{};
    substitute_together(dictionary, jobs, stops);
    return batch.translated[0].size() <= halves[0].output_limit &&
           batch.translated[1].size() <= halves[1].output_limit;
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
}

// Appends the batch's records to `out` in their order: what stood before
// each label, then the label rewritten with its translated text.
void append_batch(const LabelBatch& batch, std::string& out) {
  std::size_t half = 0;
  std::size_t at = 0;  // in batch.translated[half]
  for (std::size_t i = 0; i < batch.bodies.size(); ++i) {
    out.append(batch.before[i]);
    const LabelBody& label = batch.labels[i];
    if (!translatable(label)) {
      append_header(out, worksheet_settings.label_record_type, batch.bodies[i].size());
      out.append(batch.bodies[i]);
      continue;
    }
    if (at == batch.translated[half].size()) {
      ++half;
      at = 0;
    }
    const std::string& translated = batch.translated[half];
    const std::size_t nul = translated.find('\0', at);
    const std::string_view text = std::string_view(translated).substr(at, nul - at);
    at = nul + 1;
    const std::size_t body_length = label.leading.size() + text.size() + 1 + label.trailing.size();
    if (text.size() > text_room(label)) fail_label_too_long();
    append_header(out, worksheet_settings.label_record_type, body_length);
    out.append(label.leading);
    out.append(text);
    out += '\0';
    out.append(label.trailing);
  }
}

void translate_batch(LabelBatch& batch, Dictionary& dictionary, std::string& out) {
  if (batch.bodies.size() > 1 && translate_joined(batch, dictionary)) {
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
  try {
    batch.before.reserve(BATCH_LABELS);
    batch.bodies.reserve(BATCH_LABELS);
    batch.labels.reserve(BATCH_LABELS);
    batch.joined.reserve(BATCH_TEXT + MAX_RECORD_LENGTH + BATCH_LABELS);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  std::string_view body;
  std::string_view before;
  while (next_label_record(walk, body)) {
    batch.before.assign(1, std::string_view());
    batch.bodies.assign(1, body);
    std::size_t text = body.size();
    // The labels that follow in the block join the batch; nothing is read or
    // written meanwhile, so every failure comes in the order it would alone.
    while (batch.bodies.size() < BATCH_LABELS && text < BATCH_TEXT &&
           peek_label_record(walk, before, body)) {
      batch.before.push_back(before);
      batch.bodies.push_back(body);
      text += body.size();
    }
    translate_batch(batch, dictionary, walk.output);
  }
}

}  // namespace keyswap
