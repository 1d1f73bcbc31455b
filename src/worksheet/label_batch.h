// Labels translated in batches where they lie in the block a walk has read:
// the label records that follow one another there are taken together, and
// the stretch of the block from their first text to their last is scanned
// as one text, what lies between the texts zeroed for the scan but copied to
// the output as it was. keyswap's worksheet translation and keyswap-dict's
// walk both translate labels this way; keyswap-dict also asks for each
// label's translated text and the replacements made in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/substitute.h"
#include "search/translation_rules.h"
#include "worksheet/label_body.h"
#include "worksheet/worksheet.h"

namespace keyswap {

// A batch holds the labels that follow one another in the block already
// read: at most this many, holding at most this much text.
inline constexpr std::size_t BATCH_LABELS = 1024;
inline constexpr std::size_t BATCH_TEXT = std::size_t{1} << 16;

// A label with text to translate, by offsets in the walk's block.
struct TextSpot {
  std::uint32_t header = 0;
  std::uint32_t text = 0;
  std::uint32_t end = 0;     // the NUL after the text
  std::uint32_t length = 0;  // of the body
  std::uint32_t room = 0;    // the most bytes the translated text may hold
};

// Where a translated label's text lies in the output, and which of the
// batch's replacements were made in it.
struct TranslatedLabel {
  std::size_t text = 0;  // offset in the output
  std::size_t size = 0;
  std::uint32_t first_replacement = 0;  // [first, end) in LabelBatch::replacements
  std::uint32_t end_replacement = 0;
};

struct LabelBatch {
  std::vector<LabelSpot> spots;  // every label of the batch
  std::vector<TextSpot> texts;   // those with text to translate
  // The stretch of the block from the first text to the last as the scan
  // reads it, at its offsets in the block: the texts, with what lies between
  // them zeroed.
  std::string masked;
  // Per 64 bytes of the block, a bit for each that is a NUL, set for the
  // batch's bytes; with room behind the block's end for the windows read
  // there.
  std::vector<std::uint64_t> nuls;
  // Made in the stretch, starts counted from its first text; with
  // keep_labels, starts counted in each label's own text instead.
  std::vector<Replacement> replacements;
  // The second half of a stretch cut in two, translated, and the
  // replacements made in it.
  std::string second_half;
  std::vector<Replacement> second_replacements;
  // The search's dictionary's replacement spans, which tell how much each
  // replacement grows its text.
  const ToWordSpan* to_spans = nullptr;
  // The replacements laid out for counting them per text.
  std::vector<std::int32_t> starts;
  std::vector<std::ptrdiff_t> grown_before;
  SearchScratch* scratch = nullptr;
  WorksheetSettings settings;
  std::vector<Replacement> one_label;  // made in a label translated alone
  LabelCounts counts;                  // labels changed and replacements made
  std::uint64_t first_ordinal = 0;     // of the batch's first label in the file
  // Set by the caller: each translated label is noted in `labels`, one per
  // label with text to translate, in the batch's order.
  bool keep_labels = false;
  // Set by the caller: the rules the labels are translated under.
  TranslationRules rules{};
  std::vector<TranslatedLabel> labels;
};

// What a thread that translates worksheet after worksheet with one search
// keeps from one to the next: the walk's buffers and the batch, whose
// buffers only grow. It serves that one search through its life.
struct WorksheetWork {
  WalkBuffers walk;
  LabelBatch batch;
};

// Makes room in `batch` for the batches of `walk`'s block, translated with
// `search` for a worksheet of `settings`, the search's working memory in
// `scratch` (which outlives the batch). Running out of memory raises
// "Out of memory".
void start_label_batch(LabelBatch& batch, const RecordWalk& walk, const SearchEngine& search,
                       const WorksheetSettings& settings, SearchScratch& scratch);

// Makes `body`, the label next_label_record has just handed out, the first
// of the batch, with the labels that follow it whole in the block (the
// records between them left to the batch). It neither reads nor writes.
void take_label_batch(LabelBatch& batch, RecordWalk& walk, std::string_view body);

// The body of a label of the batch, in `block`.
inline std::string_view body_at(const char* block, const LabelSpot& spot) {
  return std::string_view(block + spot.at + RECORD_HEADER_SIZE, spot.length);
}

// Appends to `out` the batch's records from its first label to its last,
// as they lie in `block`, with each label's text translated and its length
// anew. A label whose translation would pass the largest record length
// raises "Label too long" as it would alone, after the labels
// before it.
void translate_label_batch(LabelBatch& batch, const char* block, const SearchEngine& search,
                           std::string& out);

// The replacements made in a label of a translated batch (keep_labels).
inline std::span<const Replacement> label_replacements(const LabelBatch& batch,
                                                       const TranslatedLabel& label) {
  return std::span<const Replacement>(batch.replacements)
      .subspan(label.first_replacement, label.end_replacement - label.first_replacement);
}

}  // namespace keyswap
