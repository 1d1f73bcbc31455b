#include "core/file_translation.h"

#include <sys/stat.h>

#include <new>

#include "core/text_mode.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"

namespace keyswap {

namespace {

std::uint64_t position_of(std::FILE* file) {
  const long at = std::ftell(file);
  return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

}  // namespace

FileTranslation translate_stream(const FileJob& job, const SearchEngine& search,
                                 SearchScratch& scratch) {
  FileTranslation result;
  const std::uint64_t out_from = position_of(job.out);
  try {
    try {
      if (job.kind == TranslationKind::worksheet) {
        const LabelCounts labels = translate_labels(
            job.in, job.in_name, job.out, job.out_name, search,
            LabelRun{job.settings, job.size_hint, &scratch, job.rules, job.worksheet_work});
        result.counts.labels = labels.seen;
        result.counts.labels_changed = labels.changed;
        result.counts.replacements = labels.replacements;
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
  result.counts.bytes_in = job.size_hint != UNKNOWN_SIZE ? job.size_hint : position_of(job.in);
  result.counts.bytes_out = position_of(job.out) - out_from;
  return result;
}

std::uint64_t file_size_hint(std::FILE* file) {
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return UNKNOWN_SIZE;
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace keyswap
