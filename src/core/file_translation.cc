/*
 * Runs one translation between two open streams and gathers its failure, counts and over-limit
 * notice in one result. The job's kind picks the label translation of a worksheet or the line
 * translation of a text; either may raise a failure, which is caught here and returned. The notice
 * comes after the counts, because finding its cell reads the input again.
 */
#include "core/file_translation.h"

#include <sys/stat.h>

#include <new>

#include "core/text_mode.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "worksheet/record_format.h"
#include "worksheet/record_scan.h"

namespace keyswap {

namespace {

// A stream that cannot tell its position, such as a pipe, counts as 0, so figures taken from it
// come out as 0 instead of a huge number cast from -1.
std::uint64_t position_of(std::FILE* file) {
  const long at = std::ftell(file);
  return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

// "2 labels longer than the 239 characters a version-4 worksheet allows
// (first: record 12, cell C8)"; the first one's place takes a pass over
// the input's record headers, made only when there is one.
std::string over_limit_notice(std::FILE* in, const WorksheetSettings& settings,
                              const LabelCounts& labels) {
  // Only the first label over the limit is looked up. Should the pass not find it, the notice
  // still goes out, with question marks for its place.
  const std::vector<LabelPlace> places =
      label_places(in, settings.label_record_type, {labels.first_over_limit});
  const std::string place =
      places.empty() ? localized("record ?, cell ?") : label_place_text(places.front());
  const std::string count = std::to_string(labels.over_limit);
  const std::string limit = std::to_string(settings.max_label_length);
  if (settings.label_record_type == LABEL_RECORD_TYPE_V4) {
    return fill_format(
        localized_count("%1$s label longer than the %2$s characters a version-4 worksheet "
                        "allows (first: %3$s)",
                        "%1$s labels longer than the %2$s characters a version-4 worksheet "
                        "allows (first: %3$s)",
                        labels.over_limit),
        {count, limit, place});
  }
  return fill_format(
      localized_count("%1$s label longer than the %2$s characters a worksheet of its version "
                      "allows (first: %3$s)",
                      "%1$s labels longer than the %2$s characters a worksheet of its version "
                      "allows (first: %3$s)",
                      labels.over_limit),
      {count, limit, place});
}

}  // namespace

FileTranslation translate_stream(const FileJob& job, const SearchEngine& search,
                                 SearchScratch& scratch) {
  FileTranslation result;
  LabelCounts over_limit;
  // The output may already hold something: starting at 100 and ending at 350 counts 250 bytes
  // written.
  const std::uint64_t out_from = position_of(job.out);
  try {
    // The inner try turns a failed allocation into a RunFailure, which the outer one stores like
    // any other. The label and replacement counts are set once the translation returns, so after a
    // failure they stay 0.
    try {
      if (job.kind == TranslationKind::worksheet) {
        const LabelCounts labels = translate_labels(
            job.in, job.in_name, job.out, job.out_name, search,
            LabelRun{job.settings, job.size_hint, &scratch, job.rules, job.worksheet_work});
        result.counts.labels = labels.seen;
        result.counts.labels_changed = labels.changed;
        result.counts.replacements = labels.replacements;
        result.counts.over_limit = labels.over_limit;
        over_limit = labels;
      } else {
        result.counts.replacements =
            translate_lines(job.in, job.in_name, job.out, job.out_name, search, scratch, job.rules);
      }
    } catch (const std::bad_alloc&) {
      raise_failure(OUT_OF_MEMORY);
    }
  } catch (RunFailure& failure) {
    result.failure = std::move(failure);
  }
  // A known size is taken as it is, even when a failure stopped the reading early.
  result.counts.bytes_in = job.size_hint != UNKNOWN_SIZE ? job.size_hint : position_of(job.in);
  result.counts.bytes_out = position_of(job.out) - out_from;
  // Last, as finding the first label's place moves the input.
  if (!result.failure && over_limit.over_limit > 0) {
    try {
      result.over_limit_notice = over_limit_notice(job.in, job.settings, over_limit);
    } catch (const std::bad_alloc&) {
      result.over_limit_notice.clear();  // the translation stands; only the notice is lost
    }
  }
  return result;
}

std::uint64_t file_size_hint(std::FILE* file) {
  struct stat status {};
  // Only a regular file's st_size tells how much there is to read; a pipe or terminal gives
  // UNKNOWN_SIZE.
  if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return UNKNOWN_SIZE;
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace keyswap
