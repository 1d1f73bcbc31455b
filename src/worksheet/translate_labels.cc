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

// A batch translated where it lies in the block.
struct BlockBatch {
  LabelBatch labels;
  std::vector<std::size_t> texts;  // the batch's translatable labels, by index
  // The stretch of the block from the first text to the last as the scan
  // reads it: the texts, with what lies between them zeroed.
  std::string masked;
  std::vector<Replacement> replacements;  // made in the stretch
  std::vector<std::ptrdiff_t> growth;     // per dictionary entry
};

const char* text_end(const LabelBody& label) { return label.text.data() + label.text.size(); }

// Copies `stretch` into batch.masked and zeroes there what lies between one
// translatable text and the next: the NUL, trailing bytes, records that are
// not labels, labels with nothing to translate, and the next label's header
// and leading bytes.
std::string_view mask_stretch(BlockBatch& batch, std::string_view stretch) {
  char* masked = batch.masked.data();
  std::memcpy(masked, stretch.data(), stretch.size());
  const std::vector<LabelBody>& labels = batch.labels.labels;
  for (std::size_t j = 0; j + 1 < batch.texts.size(); ++j) {
    const char* from = text_end(labels[batch.texts[j]]);
    const char* to = labels[batch.texts[j + 1]].text.data();
    std::memset(masked + (from - stretch.data()), 0, static_cast<std::size_t>(to - from));
  }
  return std::string_view(masked, stretch.size());
}

// Per entry, how much longer a replacement of its keyword makes a text
// (a keyword replaced is always as long as the keyword itself), worked out
// once so that reading the replacements touches no entry.
void fill_growth(const Dictionary& dictionary, std::vector<std::ptrdiff_t>& growth) {
  const std::uint32_t* lengths = keyword_lengths(dictionary);
  growth.resize(dictionary.entries.size());
  for (std::size_t i = 0; i < growth.size(); ++i) {
    const DictEntry& entry = dictionary.entries[i];
    growth[i] = entry.keeps_occurrence ? 0
                                       : static_cast<std::ptrdiff_t>(entry.to_word.size()) -
                                             static_cast<std::ptrdiff_t>(lengths[i]);
  }
}

// In `out`, the batch's records stand as read but for their translated
// texts, which the replacements made in the stretch tell the lengths of.
// Gives each label's header its new length; `header_at` is where the first
// translatable label's header is in `out`, `stretch` where its text is in
// the block.
void patch_lengths(const BlockBatch& batch, std::string& out,
                   std::size_t header_at, const char* stretch) {
  const std::vector<LabelBody>& labels = batch.labels.labels;
  const std::vector<std::string_view>& bodies = batch.labels.bodies;
  const std::vector<Replacement>& replacements = batch.replacements;
  std::size_t next = 0;
  for (std::size_t j = 0;; ++j) {
    const LabelBody& label = labels[batch.texts[j]];
    const auto end = static_cast<std::size_t>(text_end(label) - stretch);
    std::ptrdiff_t label_grown = 0;
    while (next < replacements.size() && replacements[next].start < end) {
      label_grown += batch.growth[replacements[next++].entry];
    }
    const std::size_t translated =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(label.text.size()) + label_grown);
    if (translated > text_room(label)) fail_label_too_long();
    const std::size_t length = bodies[batch.texts[j]].size() - label.text.size() + translated;
    out[header_at + 2] = static_cast<char>(length & 0xFF);
    out[header_at + 3] = static_cast<char>((length >> 8) & 0xFF);
    if (j + 1 == batch.texts.size()) return;
    // The next header is as far on as in the block, and this label's growth.
    const std::ptrdiff_t apart = bodies[batch.texts[j + 1]].data() - bodies[batch.texts[j]].data();
    header_at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(header_at) + apart +
                                         label_grown);
  }
}

// Translates the batch where it lies in the block, straight into `out`: the
// stretch from its first translatable text to its last is scanned as one
// text, with what lies between the texts zeroed for the scan but copied to
// `out` as it was. A NUL is neither a letter nor a digit and in no keyword,
// so it bounds a text exactly as the text's own start and end do, and each
// label is translated as if alone. Returns false, with `out` as it was,
// when the translation grew by more than a record can hold: the labels are
// then translated one by one, so that one that grows too long is found and
// reported as it would be alone.
bool translate_in_block(BlockBatch& batch, Dictionary& dictionary, std::string& out) {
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
    out.append(batch_begin, stretch.data());
    SubstitutionText text{mask_stretch(batch, stretch), stretch, convert ? &pc_to_sheet : nullptr,
                          convert ? &sheet_to_pc : nullptr};
    text.output_limit = out.size() + stretch.size() + MAX_RECORD_LENGTH;
    batch.replacements.clear();
    text.replacements = &batch.replacements;
    substitute_span(dictionary, text, 0, false, out);
    if (out.size() > text.output_limit) {
      out.resize(out_at);
      return false;
    }
    out.append(stretch.data() + stretch.size(), batch_end);
    patch_lengths(batch, out, header_at, stretch.data());
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  return true;
}

void translate_batch(BlockBatch& batch, Dictionary& dictionary, std::string& out) {
  if (translate_in_block(batch, dictionary, out)) return;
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
    // A batch lies within the block.
    batch.masked.resize(walk.block.size());
    fill_growth(dictionary, batch.growth);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  while (next_label_batch(walk, batch.labels)) {
    translate_batch(batch, dictionary, walk.output);
  }
}

}  // namespace keyswap
