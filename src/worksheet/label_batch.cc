#include "worksheet/label_batch.h"

#include <cstring>
#include <new>

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "worksheet/charset.h"

namespace keyswap {

namespace {

SubstitutionText batch_text(std::string_view text, std::vector<Replacement>* replacements) {
  const bool convert = worksheet_settings.convert_charset == 1;
  SubstitutionText seen{text, text, convert ? &pc_to_sheet : nullptr,
                        convert ? &sheet_to_pc : nullptr};
  // Beyond this one of the labels has grown by more than a record can hold,
  // and the batch is done again label by label, each held to its own limit.
  seen.output_limit = text.size() + MAX_RECORD_LENGTH;
  seen.replacements = replacements;
  return seen;
}

// Joins the texts of the batch's labels with a NUL after each. No keyword
// and no replacement holds a NUL, and a NUL is neither a letter nor a
// digit, so it bounds a text exactly as the text's own start and end do:
// each label is translated as if alone, and its translation ends at the
// next NUL.
void join_texts(LabelBatch& batch) {
  std::size_t size = 0;
  for (const LabelBody& label : batch.labels) {
    if (translatable(label)) size += label.text.size() + 1;
  }
  // Sized once and then filled in place, rather than grown by two appends
  // per label; the room was reserved for the largest batch.
  batch.joined.resize(size);
  char* at = batch.joined.data();
  for (const LabelBody& label : batch.labels) {
    if (!translatable(label)) continue;
    std::memcpy(at, label.text.data(), label.text.size());
    at[label.text.size()] = '\0';
    at += label.text.size() + 1;
  }
}

}  // namespace

void reserve_label_batch(LabelBatch& batch) {
  try {
    batch.before.reserve(BATCH_LABELS);
    batch.bodies.reserve(BATCH_LABELS);
    batch.labels.reserve(BATCH_LABELS);
    batch.joined.reserve(BATCH_TEXT + MAX_RECORD_LENGTH + BATCH_LABELS);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
}

bool next_label_batch(RecordWalk& walk, LabelBatch& batch) {
  std::string_view body;
  if (!next_label_record(walk, body)) return false;
  batch.before.assign(1, std::string_view());
  batch.bodies.assign(1, body);
  batch.labels.assign(1, split_label_body(body));
  std::size_t text = body.size();
  std::string_view before;
  while (batch.bodies.size() < BATCH_LABELS && text < BATCH_TEXT &&
         peek_label_record(walk, before, body)) {
    batch.before.push_back(before);
    batch.bodies.push_back(body);
    batch.labels.push_back(split_label_body(body));
    text += body.size();
  }
  return true;
}

// Batches the search gains from scanning as two streams (streams_for) are
// cut after a NUL near the middle and the halves are scanned together.
bool translate_label_batch(LabelBatch& batch, const SearchEngine& search) {
  if (batch.bodies.size() <= 1) return false;
  join_texts(batch);
  for (std::string& half : batch.translated) half.clear();
  for (std::vector<Replacement>& found : batch.replacements) found.clear();
  std::array<std::vector<Replacement>*, 2> kept{};
  if (batch.keep_replacements) {
    for (std::size_t half = 0; half < kept.size(); ++half) kept[half] = &batch.replacements[half];
  }
  const std::string_view joined = batch.joined;
  const std::size_t cut = streams_for(search, joined.size()) == 2
                              ? joined.find('\0', joined.size() / 2)
                              : std::string_view::npos;
  try {
    if (cut == std::string_view::npos || cut + 1 >= joined.size()) {
      const SubstitutionText whole = batch_text(joined, kept[0]);
      substitute_span(search, batch.scratch, whole, 0, false, batch.translated[0]);
      return batch.translated[0].size() <= whole.output_limit;
    }
    const std::array<SubstitutionText, 2> halves = {batch_text(joined.substr(0, cut + 1), kept[0]),
                                                    batch_text(joined.substr(cut + 1), kept[1])};
    const std::array<SubstitutionJob, 2> jobs = {
        SubstitutionJob{halves[0], 0, false, batch.translated[0]},
        SubstitutionJob{halves[1], 0, false, batch.translated[1]}};
    std::array<std::size_t, 2> stops{};
    substitute_together(search, batch.scratch, jobs, stops);
    return batch.translated[0].size() <= halves[0].output_limit &&
           batch.translated[1].size() <= halves[1].output_limit;
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
}

std::string_view next_batch_translation(LabelBatch& batch, BatchReader& reader,
                                        const LabelBody& label,
                                        std::span<const Replacement>& replacements) {
  if (reader.at == batch.translated[reader.half].size()) {
    reader = BatchReader{reader.half + 1, 0, 0, 0};
  }
  const std::string_view translated = batch.translated[reader.half];
  const std::size_t nul = translated.find('\0', reader.at);
  const std::string_view text = translated.substr(reader.at, nul - reader.at);
  reader.at = nul + 1;
  // The label's replacements are those that start before its NUL in the
  // joined text; their starts become the label's own.
  std::vector<Replacement>& found = batch.replacements[reader.half];
  const std::size_t text_end = reader.source_at + label.text.size();
  const std::size_t first = reader.replacement;
  while (reader.replacement < found.size() && found[reader.replacement].start < text_end) {
    found[reader.replacement++].start -= reader.source_at;
  }
  replacements = std::span<const Replacement>(found).subspan(first, reader.replacement - first);
  reader.source_at = text_end + 1;
  return text;
}

}  // namespace keyswap
