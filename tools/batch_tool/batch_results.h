// Every file's result, held compactly while the batch runs: a result whose
// counts fit 32 bits and that carries no reason takes 28 bytes, and the few
// others (the failures, the files of 4 GiB and more) are kept whole beside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "batch_tool/batch_job.h"

namespace keyswap {

struct CompactResult {
  std::uint32_t labels = 0;
  std::uint32_t labels_changed = 0;
  std::uint32_t replacements = 0;
  std::uint32_t over_limit = 0;
  std::uint32_t bytes_in = 0;
  std::uint32_t bytes_out = 0;
  std::uint8_t outcome = static_cast<std::uint8_t>(FileOutcome::not_done);
  bool whole = false;  // the result is in BatchResults::whole
};

struct BatchResults {
  std::vector<CompactResult> compact;  // per file, in the list's order
  std::map<std::size_t, FileResult> whole;
};

BatchResults results_for(std::size_t files);

// Stores the `index`th file's result in its compact form; false when it
// does not fit there, and is to be stored whole with store_whole_result.
bool store_compact_result(BatchResults& results, std::size_t index, const FileResult& result);
void store_whole_result(BatchResults& results, std::size_t index, const FileResult& result);

FileResult result_at(const BatchResults& results, std::size_t index);

}  // namespace keyswap
