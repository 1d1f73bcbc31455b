// A label record written anew with its text translated, alone, and a
// worksheet's labels translated batch by batch.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "search/substitute.h"
#include "worksheet/charset.h"
#include "worksheet/label_batch.h"
#include "worksheet/label_body.h"
#include "worksheet/label_rules.h"
#include "worksheet/record_format.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

// Hands a walk's buffers back to the work they came from.
struct WalkReturn {
  RecordWalk& walk;
  WorksheetOutput& output;
  WorksheetWork& work;
  WalkReturn(RecordWalk& from, WorksheetOutput& written, WorksheetWork& into)
      : walk(from), output(written), work(into) {}
  WalkReturn(const WalkReturn&) = delete;
  WalkReturn& operator=(const WalkReturn&) = delete;
  ~WalkReturn() {
    work.walk.block = std::move(walk.block);
    work.walk.output = std::move(output.bytes);
  }
};

}  // namespace

void fail_label_too_long() {
  raise_failure_about(
      LABEL_TOO_LONG,
      localized("a translated label would be longer than a record can be (65535 bytes)"));
}

void append_rewritten_label(std::string_view body, const WorksheetSettings& settings,
                            const SearchEngine& search, SearchScratch& scratch, std::string& out,
                            std::vector<Replacement>* replacements, const TranslationRules& rules) {
  const LabelBody label = split_label_body(body);
  if (!translatable(label)) {
    // Nothing to translate: the record goes back exactly as it was read.
    append_record_header(out, settings.label_record_type, static_cast<std::uint16_t>(body.size()));
    out.append(body);
    return;
  }
  const bool convert = settings.convert_charset;
  const std::size_t record_start = out.size();
  append_record_header(out, settings.label_record_type, 0);
  out.append(label.leading);
  // Keywords are found in the PC form of the text, but every byte that is
  // not replaced comes from the label as stored, so an untouched label is
  // unchanged; only inserted replacements are brought into the worksheet set.
  SubstitutionText text{label.text, label.text, convert ? &pc_to_sheet : nullptr,
                        convert ? &sheet_to_pc : nullptr};
  text.case_rule = label_case_rule(settings, rules);
  std::string masked;
  text.match = label_match(label.text, settings, rules, masked);
  // The record may not pass the largest body with the NUL and the trailing
  // bytes still to come: a label stops growing there, however much its
  // replacements would expand it.
  text.output_limit = out.size() + text_room(label);
  text.replacements = replacements;
  try {
    substitute_span(search, scratch, text, 0, false, out);
  } catch (const std::bad_alloc&) {
    raise_failure(OUT_OF_MEMORY);
  }
  if (out.size() > text.output_limit) fail_label_too_long();
  out += '\0';
  out.append(label.trailing);
  // At most MAX_RECORD_LENGTH, by the output limit.
  const std::size_t body_length = out.size() - record_start - RECORD_HEADER_SIZE;
  patch_record_length(out.data() + record_start, static_cast<std::uint16_t>(body_length));
}

LabelCounts translate_labels(std::FILE* in, std::string_view name, std::FILE* out,
                             std::string_view out_name, const SearchEngine& search,
                             const LabelRun& run) {
  WorksheetWork own_work;
  WorksheetWork& work = run.work != nullptr ? *run.work : own_work;
  // The walk is the source, the output the sink: the walk copies the
  // records that are not labels into it, the batches their labels.
  WorksheetOutput output{out, out_name, {}};
  RecordWalk walk =
      start_walk(in, name, &output, run.settings, run.size_hint, std::move(work.walk));
  // The walk's buffers go back to `work` however the walk ends, a failure
  // raised included.
  const WalkReturn walk_return{walk, output, work};
  SearchScratch own_scratch;
  LabelBatch& batch = work.batch;
  start_label_batch(batch, walk, search, run.settings,
                    run.scratch != nullptr ? *run.scratch : own_scratch);
  batch.rules = run.rules;
  std::string_view body;
  // Each label the walk comes to starts a batch with those that follow it
  // in the block.
  while (next_label_record(walk, body)) {
    take_label_batch(batch, walk, body);
    translate_label_batch(batch, walk.block.data(), search, output.bytes);
  }
  batch.counts.seen = walk.labels_seen;
  return batch.counts;
}

}  // namespace keyswap
