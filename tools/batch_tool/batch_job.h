// One file of a batch translated: opened, taken or passed over, translated
// into its output (or into nothing, for a dry run) and put in place. No
// thread of its own and no process-wide state: each job runs on whatever
// thread calls it, with that thread's scratch.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "batch_tool/batch_files.h"
#include "core/file_translation.h"
#include "search/search_engine.h"
#include "worksheet/label_batch.h"

namespace keyswap {

enum class FileOutcome { translated, passed_over, failed, not_done };

struct FileResult {
  FileOutcome outcome = FileOutcome::not_done;
  FileCounts counts;
  std::string error;  // why it failed, as "reason" or "subject: reason"
};

// What every job of a batch shares, read-only while the jobs run.
struct BatchSetting {
  BatchMode mode = BatchMode::dry_run;
  bool text = false;
  TranslationRules rules{};
  const SearchEngine* search = nullptr;
  // Set once the batch is to stop: a job that has not put its output in
  // place leaves it as it was and ends as not done.
  const std::atomic<bool>* stop = nullptr;
};

// What one thread keeps from job to job.
struct JobScratch {
  SearchScratch search;
  WorksheetWork worksheet;             // a worksheet's buffers, kept for the next
  FilePtr discard;                     // where a dry run writes
  std::uint64_t discarded = 0;         // bytes written to it
  std::set<std::string> folders_made;  // output folders known to exist
};

FileResult run_batch_job(const BatchSetting& setting, const BatchFile& file, JobScratch& scratch);

}  // namespace keyswap
