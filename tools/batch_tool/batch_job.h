// One file of a batch translated: opened, taken or passed over, translated
// into its output (or into nothing, for a dry run) and put in place. No
// thread of its own and no process-wide state: each job runs on whatever
// thread calls it, with that thread's scratch.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_tool/batch_backup.h"
#include "batch_tool/batch_files.h"
#include "batch_tool/batch_output.h"
#include "batch_tool/batch_update.h"
#include "core/file_translation.h"
#include "search/search_engine.h"
#include "worksheet/label_batch.h"

namespace keyswap {

// `unchanged`: under -i, a file whose translation is the very bytes it
// holds, left alone. `up_to_date`: under -u, a file whose output is newer
// than it and the dictionaries, passed over.
enum class FileOutcome { translated, unchanged, up_to_date, passed_over, failed, not_done };

struct FileResult {
  FileOutcome outcome = FileOutcome::not_done;
  FileCounts counts;
  std::string error;  // why it failed, as "reason" or "subject: reason"
  // Labels left longer than their worksheet allows; stays 0 until the
  // translation counts them.
  std::uint64_t over_limit = 0;
  // What standard error says of a file translated or passed over, after
  // its name: labels over their limit, or why it was passed over.
  std::string notice;
};

// What every job of a batch shares, read-only while the jobs run.
struct BatchSetting {
  BatchMode mode = BatchMode::dry_run;
  bool text = false;
  TranslationRules rules{};
  const SearchEngine* search = nullptr;
  BackupRule backup{};         // what an output replaced leaves behind
  UpdateRule update{};         // -u: outputs newer than their sources are passed over
  OutputTree* tree = nullptr;  // -o DIR's folder; null for -i and -n
  // Set once the batch is to stop: a job that has not put its output in
  // place leaves it as it was and ends as not done.
  const std::atomic<bool>* stop = nullptr;
};

// What one thread keeps from job to job.
struct JobScratch {
  SearchScratch search;
  WorksheetWork worksheet;      // a worksheet's buffers, kept for the next
  std::vector<char> input;      // a small input, read whole
  std::string output;           // its translation, before it is written
  FilePtr memory;               // the stream that writes to `output`
  FilePtr discard;              // where a dry run of a large input writes
  std::uint64_t discarded = 0;  // bytes written to it
  OutputFolders folders;        // the output folder written into last
};

FileResult run_batch_job(const BatchSetting& setting, const BatchFile& file, JobScratch& scratch);

}  // namespace keyswap
