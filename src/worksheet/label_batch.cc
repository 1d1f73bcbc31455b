// Labels translated where they lie in the walk's block (label_batch.h).
// Besides the translated texts, only the label records' length bytes are
// written anew.
#include "worksheet/label_batch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/dictionary.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "search/simd.h"
#include "search/substitute.h"
#include "worksheet/charset.h"
#include "worksheet/label_body.h"
#include "worksheet/label_rules.h"
#include "worksheet/record_format.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

// Whether the worksheet's texts are in another character set than the
// dictionary's.
bool converts(const LabelBatch& batch) { return batch.settings.convert_charset; }

// Bytes copied and looked at for NULs at once: one bit each in a word of
// the NUL map.
constexpr std::size_t SPAN = 64;
static_assert(WALK_BLOCK_SLACK >= SPAN);

// Copies block[from, to), rounded out to spans, to masked at the same
// offsets, and marks in `nuls` each byte of it that is a NUL.
void copy_marking_nuls(const char* block, char* masked, std::uint64_t* nuls, std::size_t from,
                       std::size_t to) {
  const simd::Bytes zero = simd::zero();
  for (std::size_t span = from / SPAN; span * SPAN < to; ++span) {
    std::uint64_t bits = 0;
    for (std::size_t piece = 0; piece < SPAN / 16; ++piece) {
      const std::size_t at = span * SPAN + piece * 16;
      const simd::Bytes bytes = simd::load(block + at);
      simd::store(masked + at, bytes);
      bits |= static_cast<std::uint64_t>(
                  static_cast<std::uint16_t>(simd::mask8(simd::eq8(bytes, zero))))
              << (piece * 16);
    }
    nuls[span] = bits;
  }
}

// The bits of the NUL map from bit `at` on: the 56 that lie in the eight
// bytes read from the one that holds `at`'s bit, and above them one set
// bit that stands for a NUL beyond.
std::uint64_t map_window(const std::uint64_t* nuls, std::size_t at) {
  constexpr std::uint64_t BEYOND = std::uint64_t{1} << 56;
  std::uint64_t bits = 0;
  std::memcpy(&bits, reinterpret_cast<const unsigned char*>(nuls) + at / 8, sizeof bits);
  return ((bits >> (at % 8)) & (BEYOND - 1)) | BEYOND;
}

// Where the first NUL in [from, end) is by the NUL map, or `end` without
// one. Two windows cover almost every label's text, and the second is
// counted in or not without a branch on where the NUL fell.
std::size_t first_nul(const std::uint64_t* nuls, std::size_t from, std::size_t end) {
  for (std::size_t at = from;; at += 112) {
    const auto first = static_cast<std::size_t>(std::countr_zero(map_window(nuls, at)));
    const auto second = static_cast<std::size_t>(std::countr_zero(map_window(nuls, at + 56)));
    const std::size_t beyond_first = std::size_t{0} - static_cast<std::size_t>(first == 56);
    const std::size_t found = at + first + (second & beyond_first);
    if (found < at + 112 || at + 112 >= end) return std::min(found, end);
  }
}

// Zeroes masked[from, to), which holds at least 8 bytes. Up to 48 bytes
// take six overlapping stores of 8, three from each end, and no branch on
// the size.
void zero_gap(char* masked, std::size_t from, std::size_t to) {
  char* at = masked + from;
  const std::size_t size = to - from;
  if (size > 48) {
    std::memset(at, 0, size);
    return;
  }
  const std::uint64_t zero = 0;
  const std::size_t step = std::min<std::size_t>(8, (size - 8) / 4);
  for (std::size_t k = 0; k < 3; ++k) {
    std::memcpy(at + k * step, &zero, 8);
    std::memcpy(at + size - 8 - k * step, &zero, 8);
  }
}

// Finds the batch's labels with text to translate and lays out in
// batch.masked, at their offsets in the block, the stretch from the first
// text to the last as the scan reads it: the texts, with what lies between
// one and the next zeroed (the NUL, trailing bytes, records that are not
// labels, labels with nothing to translate, and the next label's header and
// leading bytes). The batch is copied and its NULs mapped in one pass.
void find_texts(LabelBatch& batch, const char* block) {
  batch.texts.clear();
  char* masked = batch.masked.data();
  std::uint64_t* nuls = batch.nuls.data();
  copy_marking_nuls(block, masked, nuls, batch.spots.front().at,
                    batch.spots.back().at + RECORD_HEADER_SIZE + batch.spots.back().length);
  for (const LabelSpot& spot : batch.spots) {
    const std::size_t body = spot.at + RECORD_HEADER_SIZE;
    const std::size_t text = body + LABEL_TEXT_OFFSET;
    const std::size_t end = body + spot.length;
    const std::size_t nul = first_nul(nuls, text, end);
    if (nul == end || nul == text) continue;
    if (!batch.texts.empty()) zero_gap(masked, batch.texts.back().end, text);
    const LabelBody label =
        split_label_body_at(std::string_view(block + body, spot.length), nul - body);
    batch.texts.push_back(TextSpot{spot.at, static_cast<std::uint32_t>(text),
                                   static_cast<std::uint32_t>(nul), spot.length,
                                   static_cast<std::uint32_t>(text_room(label))});
  }
}

// Hides the quoted strings of the batch's texts from the scan, in
// batch.masked, where the texts lie at their offsets in the block.
void mask_quotes(LabelBatch& batch) {
  for (const TextSpot& spot : batch.texts) {
    mask_label_quotes(batch.masked.data() + spot.text, spot.end - spot.text, batch.settings);
  }
}

// How much longer a replacement makes a text: its to-word's length less
// the keyword's, or nothing where the occurrence stays as it stands. Read
// from the dictionary's replacement spans, which every job shares, so that
// a job holds nothing per entry.
std::ptrdiff_t growth_of(const ToWordSpan* to_spans, const Replacement& replacement) {
  const ToWordSpan to = to_spans[replacement.entry];
  if (to.offset == ToWordSpan::KEEPS_OCCURRENCE) return 0;
  return static_cast<std::ptrdiff_t>(to.length) - static_cast<std::ptrdiff_t>(replacement.length);
}

// The replacements' starts are compared with a text's end this many at a
// time.
constexpr std::size_t LANES = 8;
// Behind every text's end.
constexpr std::int32_t NO_START = std::numeric_limits<std::int32_t>::max();

// Lays out the replacements made in the stretch for counting them per text:
// their starts one after another, with LANES past the last, and how much
// the text had grown before each.
void index_replacements(LabelBatch& batch) {
  const std::vector<Replacement>& replacements = batch.replacements;
  batch.starts.resize(replacements.size() + LANES);
  batch.grown_before.resize(replacements.size() + 1);
  std::ptrdiff_t grown = 0;
  for (std::size_t k = 0; k < replacements.size(); ++k) {
    batch.starts[k] = static_cast<std::int32_t>(replacements[k].start);
    batch.grown_before[k] = grown;
    grown += growth_of(batch.to_spans, replacements[k]);
  }
  batch.grown_before[replacements.size()] = grown;
  std::fill_n(batch.starts.end() - LANES, LANES, NO_START);
}

// How many of the starts from `starts` on lie before `end`. They run in
// order, so those that do come first (the low bits of the mask). How many
// a text holds varies at random, so they are counted LANES at a time with
// no branch on each.
std::size_t starts_before(const std::int32_t* starts, std::int32_t end) {
  std::size_t count = 0;
  for (;;) {
    const unsigned low = simd::below4(starts + count, end);
    const unsigned high = simd::below4(starts + count + 4, end);
    const auto below = static_cast<std::size_t>(std::countr_one(low | (high << 4)));
    count += below;
    if (below < LANES) return count;
  }
}

// Notes where a label translated in the stretch lies in the output
// (its header at `header_at`) and the replacements [first, end) made in
// it, their starts made the label's own.
void note_label(LabelBatch& batch, const TextSpot& spot, std::size_t header_at,
                std::size_t translated, std::size_t first, std::size_t end) {
  const std::uint32_t from = batch.texts.front().text;
  for (std::size_t k = first; k < end; ++k) batch.replacements[k].start -= spot.text - from;
  batch.labels.push_back(TranslatedLabel{header_at + RECORD_HEADER_SIZE + LABEL_TEXT_OFFSET,
                                         translated, static_cast<std::uint32_t>(first),
                                         static_cast<std::uint32_t>(end)});
}

// Whether a label's text of `size` bytes at `before` reads otherwise once
// translated into the `translated` bytes of the record at `header`: a
// keyword may be replaced by the same bytes (`name` by `Name` in a text
// that has `Name`), which changes no label.
bool text_changed(const char* before, std::size_t size, const char* header,
                  std::size_t translated) {
  return translated != size ||
         std::memcmp(before, header + RECORD_HEADER_SIZE + LABEL_TEXT_OFFSET, size) != 0;
}

// The size of the text of a label whose body is `body`, translated alone
// into the record at `record_at`, the last in `out`.
std::size_t translated_size(std::string_view body, const std::string& out, std::size_t record_at) {
  const LabelBody label = split_label_body(body);
  return out.size() - record_at - RECORD_HEADER_SIZE - LABEL_TEXT_OFFSET - 1 -
         label.trailing.size();
}

// Whether that label's text reads otherwise.
bool label_changed(std::string_view body, const std::string& out, std::size_t record_at) {
  const LabelBody label = split_label_body(body);
  const std::string_view record = std::string_view(out).substr(record_at);
  return text_changed(label.text.data(), label.text.size(), record.data(),
                      translated_size(body, out, record_at));
}

// Notes a label translated alone, whose record starts at `record_at` in
// `out`, with the replacements made in it (batch.one_label).
void note_label_alone(LabelBatch& batch, std::string_view body, const std::string& out,
                      std::size_t record_at) {
  const LabelBody label = split_label_body(body);
  if (!translatable(label)) return;
  const std::size_t text = record_at + RECORD_HEADER_SIZE + LABEL_TEXT_OFFSET;
  const auto first = static_cast<std::uint32_t>(batch.replacements.size());
  batch.replacements.insert(batch.replacements.end(), batch.one_label.begin(),
                            batch.one_label.end());
  batch.labels.push_back(TranslatedLabel{text, out.size() - text - 1 - label.trailing.size(), first,
                                         static_cast<std::uint32_t>(batch.replacements.size())});
}

// Counts a label whose translated text, of `translated` bytes, is longer
// than the worksheet allows; `header` is where its record is in the block.
void note_size(LabelBatch& batch, std::uint32_t header, std::size_t translated) {
  if (!label_over_limit(translated, batch.settings)) return;
  if (batch.counts.over_limit++ != 0) return;
  const auto spot =
      std::lower_bound(batch.spots.begin(), batch.spots.end(), header,
                       [](const LabelSpot& label, std::uint32_t at) { return label.at < at; });
  batch.counts.first_over_limit =
      batch.first_ordinal + static_cast<std::uint64_t>(spot - batch.spots.begin());
}

// In `out`, the batch's records stand as read but for their translated
// texts, which the replacements made in the stretch tell the lengths of.
// Gives each label's header its new length; `header_at` is where the first
// text's header is in `out`. With KEEP_LABELS each label is noted too; the
// loop is made twice so that keyswap's own takes no test for it per label.
template <bool KEEP_LABELS>
void patch_lengths(LabelBatch& batch, const char* block, std::string& out, std::size_t header_at) {
  index_replacements(batch);
  const std::uint32_t from = batch.texts.front().text;
  char* bytes = out.data();
  std::size_t next = 0;
  for (std::size_t j = 0;; ++j) {
    const TextSpot& spot = batch.texts[j];
    const std::size_t first = next;
    next += starts_before(batch.starts.data() + next, static_cast<std::int32_t>(spot.end - from));
    const std::ptrdiff_t grown = batch.grown_before[next] - batch.grown_before[first];
    const std::size_t text = spot.end - spot.text;
    const auto translated = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(text) + grown);
    if (translated > spot.room) fail_label_too_long();
    note_size(batch, spot.header, translated);
    if (next > first && text_changed(block + spot.text, text, bytes + header_at, translated)) {
      ++batch.counts.changed;
    }
    const std::size_t length = spot.length - text + translated;
    patch_record_length(bytes + header_at, static_cast<std::uint16_t>(length));
    if constexpr (KEEP_LABELS) note_label(batch, spot, header_at, translated, first, next);
    if (j + 1 == batch.texts.size()) return;
    // The next header is as far on as in the block, and this label's growth.
    header_at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(header_at) +
                                         (batch.texts[j + 1].header - spot.header) + grown);
  }
}

// The stretch from text `first` to text `last` (with both) as a text to
// translate, read in batch.masked and copied from the block. Its output
// may pass `out_at` by a record's length at most before the labels are
// done one by one; the replacements made go to `found`, and those that
// wrote a to-word are counted in `replaced`.
SubstitutionText stretch_text(const LabelBatch& batch, const char* block, std::size_t first,
                              std::size_t last, std::size_t out_at, std::vector<Replacement>& found,
                              std::size_t& replaced) {
  const std::uint32_t begin = batch.texts[first].text;
  const std::size_t size = batch.texts[last].end - begin;
  const std::string_view match(batch.masked.data() + begin, size);
  SubstitutionText text{match, std::string_view(block + begin, size),
                        converts(batch) ? &pc_to_sheet : nullptr,
                        converts(batch) ? &sheet_to_pc : nullptr};
  text.output_limit = out_at + size + MAX_RECORD_LENGTH;
  text.replacements = &found;
  text.replaced = &replaced;
  text.case_rule = label_case_rule(batch.settings, batch.rules);
  return text;
}

// Appends the translation of the batch's stretch to `out`, with what lies
// between its texts as it was, and keeps the replacements made, their
// starts counted in the stretch. Where the search gains from two streams
// (streams_for), the stretch is cut in two halves at a text, the second
// translated into batch.second_half. Counts in `replaced` the replacements
// that wrote a to-word. Returns false once the translation has grown by
// more than a record can hold.
bool translate_stretch(LabelBatch& batch, const char* block, const SearchEngine& search,
                       std::string& out, std::size_t& replaced) {
  batch.replacements.clear();
  const std::vector<TextSpot>& texts = batch.texts;
  const std::uint32_t from = texts.front().text;
  if (texts.size() < 2 || streams_for(search, texts.back().end - from) < 2) {
    const SubstitutionText whole =
        stretch_text(batch, block, 0, texts.size() - 1, out.size(), batch.replacements, replaced);
    substitute_span(search, *batch.scratch, whole, 0, false, out);
    return out.size() <= whole.output_limit;
  }
  const std::size_t middle = texts.size() / 2;  // the first text of the second half
  batch.second_half.clear();
  batch.second_replacements.clear();
  const std::array<SubstitutionText, 2> halves = {
      stretch_text(batch, block, 0, middle - 1, out.size(), batch.replacements, replaced),
      stretch_text(batch, block, middle, texts.size() - 1, 0, batch.second_replacements, replaced)};
  const std::array<SubstitutionJob, 2> jobs = {
      SubstitutionJob{halves[0], 0, false, out},
      SubstitutionJob{halves[1], 0, false, batch.second_half}};
  std::array<std::size_t, 2> stops{};
  substitute_together(search, *batch.scratch, jobs, stops);
  if (out.size() > halves[0].output_limit || batch.second_half.size() > halves[1].output_limit) {
    return false;
  }
  out.append(block + texts[middle - 1].end, block + texts[middle].text);
  out.append(batch.second_half);
  for (Replacement replacement : batch.second_replacements) {
    replacement.start += texts[middle].text - from;
    batch.replacements.push_back(replacement);
  }
  return true;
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
bool translate_in_block(LabelBatch& batch, const char* block, const SearchEngine& search,
                        std::string& out) {
  const std::uint32_t batch_begin = batch.spots.front().at;
  const std::uint32_t batch_end =
      batch.spots.back().at + RECORD_HEADER_SIZE + batch.spots.back().length;
  find_texts(batch, block);
  if (batch.rules.skip_quoted) mask_quotes(batch);
  if (batch.texts.empty()) {
    out.append(block + batch_begin, block + batch_end);
    return true;
  }
  const std::size_t out_at = out.size();
  try {
    out.append(block + batch_begin, block + batch.texts.front().text);
    std::size_t replaced = 0;
    if (!translate_stretch(batch, block, search, out, replaced)) {
      out.resize(out_at);
      return false;
    }
    out.append(block + batch.texts.back().end, block + batch_end);
    const std::size_t header_at = out_at + (batch.texts.front().header - batch_begin);
    if (batch.keep_labels) {
      patch_lengths<true>(batch, block, out, header_at);
    } else {
      patch_lengths<false>(batch, block, out, header_at);
    }
    batch.counts.replacements += replaced;
  } catch (const std::bad_alloc&) {
    raise_failure(OUT_OF_MEMORY);
  }
  return true;
}

}  // namespace

void start_label_batch(LabelBatch& batch, const RecordWalk& walk, const SearchEngine& search,
                       const WorksheetSettings& settings, SearchScratch& scratch) {
  batch.scratch = &scratch;
  batch.to_spans = search.dictionary->to_spans.data();
  batch.settings = settings;
  batch.counts = LabelCounts{};
  try {
    batch.spots.reserve(BATCH_LABELS);
    batch.texts.reserve(BATCH_LABELS);
    // A batch lies within the block, and the last span copied, which may
    // run past the bytes the block can hold, within the slack behind them.
    // Each batch writes the bytes of both it reads, so a batch started
    // before keeps them as they are, larger than needed or not.
    if (batch.masked.size() < walk.block.size()) batch.masked.resize(walk.block.size());
    if (batch.nuls.size() < walk.block.size() / SPAN + 2) {
      batch.nuls.resize(walk.block.size() / SPAN + 2);
    }
  } catch (const std::bad_alloc&) {
    raise_failure(OUT_OF_MEMORY);
  }
}

void take_label_batch(LabelBatch& batch, RecordWalk& walk, std::string_view body) {
  const char* block = walk.block.data();
  batch.spots.assign(1,
                     LabelSpot{static_cast<std::uint32_t>(body.data() - RECORD_HEADER_SIZE - block),
                               static_cast<std::uint32_t>(body.size())});
  take_labels_in_block(walk, batch.spots, BATCH_LABELS, BATCH_TEXT - body.size());
  batch.first_ordinal = walk.labels_seen - batch.spots.size();
}

void translate_label_batch(LabelBatch& batch, const char* block, const SearchEngine& search,
                           std::string& out) {
  batch.labels.clear();
  if (translate_in_block(batch, block, search, out)) return;
  batch.labels.clear();
  batch.replacements.clear();
  std::uint32_t copied = batch.spots.front().at;
  for (const LabelSpot& spot : batch.spots) {
    out.append(block + copied, block + spot.at);
    batch.one_label.clear();
    const std::size_t record_at = out.size();
    append_rewritten_label(body_at(block, spot), batch.settings, search, *batch.scratch, out,
                           &batch.one_label, batch.rules);
    if (!batch.one_label.empty() && label_changed(body_at(block, spot), out, record_at)) {
      ++batch.counts.changed;
    }
    if (translatable(split_label_body(body_at(block, spot)))) {
      note_size(batch, spot.at, translated_size(body_at(block, spot), out, record_at));
    }
    batch.counts.replacements += replacements_made(search, batch.one_label);
    if (batch.keep_labels) note_label_alone(batch, body_at(block, spot), out, record_at);
    copied = spot.at + RECORD_HEADER_SIZE + spot.length;
  }
}

}  // namespace keyswap
