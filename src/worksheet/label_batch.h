// Labels translated in batches: the label records that follow one another
// in the block a walk has read are taken together, their texts joined with a
// NUL after each, and the joined text scanned in one stream, or in two
// interleaved halves when it is long. keyswap-dict's walk over a worksheet
// uses this, as it hands out each label's text before and after; keyswap
// translates its batches where they lie in the block instead
// (labels_in_block.cc), to the same result.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/substitute.h"
#include "worksheet/label_body.h"
#include "worksheet/worksheet.h"

namespace keyswap {

// A batch holds the labels that follow one another in the block already
// read: at most this many, holding at most this much text.
inline constexpr std::size_t BATCH_LABELS = 1024;
inline constexpr std::size_t BATCH_TEXT = std::size_t{1} << 16;

struct LabelBatch {
  std::vector<std::string_view> before;  // records before each label, in the block
                                         // and not yet copied; none before the first
  std::vector<std::string_view> bodies;  // valid until the walk goes on
  std::vector<LabelBody> labels;         // the bodies split
  std::string joined;
  std::array<std::string, 2> translated;
  // Set by the caller: each replacement made is kept, per half of `joined`.
  bool keep_replacements = false;
  std::array<std::vector<Replacement>, 2> replacements;
  SearchScratch scratch;
};

// Where a reading of a translated batch stands.
struct BatchReader {
  std::size_t half = 0;
  std::size_t at = 0;           // in translated[half]
  std::size_t source_at = 0;    // where the next label's text starts in its half of `joined`
  std::size_t replacement = 0;  // the next of replacements[half]
};

// Makes room in the batch for the largest batch at once. Running out of
// memory ends the run with "Out of memory".
void reserve_label_batch(LabelBatch& batch);

// Walks to the next label record (as next_label_record does, copying every
// record before it) and takes it into `batch`, with the labels that follow
// it whole in the block already read; nothing is read or written
// meanwhile, so every failure comes in the order it would alone. Returns
// false once the walk is over.
bool next_label_batch(RecordWalk& walk, LabelBatch& batch);

// Translates the texts of the batch's labels together. Returns false when
// the labels are to be translated one by one instead (with
// append_rewritten_label): a batch of one label, or one whose translation
// grew by more than a record can hold, so that a label that grows too long
// is found and reported as it would be alone.
bool translate_label_batch(LabelBatch& batch, const SearchEngine& search);

// Whether a label has text to translate; any other label record is
// written back as it was read.
constexpr bool translatable(const LabelBody& label) {
  return label.terminated && !label.text.empty();
}

// The translation of `label`, the next translatable label of a translated
// batch in the batch's order, with the replacements made in it (starts
// counted in the label's own text; none unless the batch kept them). The
// views stay valid until the batch is translated again.
std::string_view next_batch_translation(LabelBatch& batch, BatchReader& reader,
                                        const LabelBody& label,
                                        std::span<const Replacement>& replacements);

}  // namespace keyswap
