/*
 * Keeps one small fixed-size record per file and a full FileResult only for the files whose result
 * does not fit it. Storing narrows the counts to 32 bits, and reading widens them again. When
 * store_compact_result returns false the record is already marked whole, so store_whole_result
 * must follow with the same index before result_at is asked for that file.
 */
#include "batch_tool/batch_results.h"

#include <limits>

namespace keyswap {

namespace {

bool fits(std::uint64_t count) { return count <= std::numeric_limits<std::uint32_t>::max(); }

}  // namespace

BatchResults results_for(std::size_t files) {
  BatchResults results;
  results.compact.resize(files);
  return results;
}

bool store_compact_result(BatchResults& results, std::size_t index, const FileResult& result) {
  const FileCounts& counts = result.counts;
  CompactResult& compact = results.compact[index];
  compact.outcome = static_cast<std::uint8_t>(result.outcome);
  // The compact form has no place for an error text, so any error makes the result whole, however
  // small its counts. A count of 4294967295 still fits; 4294967296 does not.
  compact.whole = !result.error.empty() || !fits(counts.labels) || !fits(counts.labels_changed) ||
                  !fits(counts.replacements) || !fits(result.over_limit) ||
                  !fits(counts.bytes_in) || !fits(counts.bytes_out);
  if (compact.whole) return false;
  compact.labels = static_cast<std::uint32_t>(counts.labels);
  compact.labels_changed = static_cast<std::uint32_t>(counts.labels_changed);
  compact.replacements = static_cast<std::uint32_t>(counts.replacements);
  compact.over_limit = static_cast<std::uint32_t>(result.over_limit);
  compact.bytes_in = static_cast<std::uint32_t>(counts.bytes_in);
  compact.bytes_out = static_cast<std::uint32_t>(counts.bytes_out);
  return true;
}

void store_whole_result(BatchResults& results, std::size_t index, const FileResult& result) {
  results.whole[index] = result;
}

FileResult result_at(const BatchResults& results, std::size_t index) {
  const CompactResult& compact = results.compact[index];
  // Throws std::out_of_range if the record was marked whole but its result was not stored.
  if (compact.whole) return results.whole.at(index);
  FileResult result;
  result.outcome = static_cast<FileOutcome>(compact.outcome);
  result.counts = FileCounts{compact.labels, compact.labels_changed, compact.replacements,
                             compact.bytes_in, compact.bytes_out};
  result.over_limit = compact.over_limit;
  return result;
}

}  // namespace keyswap
