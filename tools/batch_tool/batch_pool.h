// The batch's threads: a pool of workers that take the files in runs of one
// folder, spread across the folders (batch_order.h), each
// with its own scratch, over one engine they share read-only; the calling
// thread meanwhile waits for the signals that stop the batch, reports failed
// files in order and draws the progress line.
#pragma once

#include <string>
#include <vector>

#include "batch_tool/batch_files.h"
#include "batch_tool/batch_job.h"
#include "batch_tool/batch_results.h"

namespace keyswap {

struct PoolSetting {
  BatchMode mode = BatchMode::dry_run;
  bool text = false;
  TranslationRules rules{};
  const SearchEngine* search = nullptr;
  unsigned jobs = 1;
  bool show_progress = false;
  std::string output_dir;  // -o DIR
  BackupRule backup{};
  UpdateRule update{};
};

struct PoolOutcome {
  BatchResults results;  // per file, in the list's order
  int stop_signal = 0;   // the signal that stopped the batch, or 0
  double seconds = 0;
};

// Runs every file of `list` (to its end, or until a signal that would end
// the process: SIGINT, SIGTERM, SIGHUP, ...). Those signals are held back
// on every thread of the batch and taken by the calling thread, which stops
// the workers before they put another output in place; the caller re-raises
// the signal once it has reported. A failed file's line
// goes to standard error as soon as every file before it is done.
PoolOutcome run_pool(const PoolSetting& setting, const BatchList& list);

// The CPUs this process may run on.
unsigned available_cpus();

}  // namespace keyswap
