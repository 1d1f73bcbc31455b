// What a batch tells while and after it runs: the progress line, the line
// for a file that failed, the summary, and the report --report writes, as a
// table or as JSON Lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "batch_tool/batch_files.h"
#include "batch_tool/batch_job.h"
#include "batch_tool/batch_results.h"

namespace keyswap {

struct BatchTotals {
  std::uint64_t translated = 0;
  std::uint64_t unchanged = 0;  // translated to the very bytes they held, so left alone
  std::uint64_t up_to_date = 0;
  std::uint64_t passed_over = 0;
  std::uint64_t failed = 0;
  std::uint64_t not_done = 0;
  std::uint64_t labels = 0;
  std::uint64_t labels_changed = 0;
  std::uint64_t replacements = 0;
  std::uint64_t over_limit = 0;
  std::uint64_t bytes_in = 0;
  std::uint64_t bytes_out = 0;
};

// "translated", "up-to-date", "passed-over", "failed", "not-done".
const char* status_word(FileOutcome outcome);

void add_to_totals(BatchTotals& totals, const FileResult& result);

// "120/10000 files, 48.2 MB/s, 0:41 left"; the time left is left out
// until a rate is known.
std::string progress_text(std::uint64_t done, std::uint64_t total, std::uint64_t bytes_done,
                          std::uint64_t bytes_total, double seconds);

// "9998 translated, 1 passed over, 1 failed; 1200 of 40000 labels
// changed, 1500 replacements; 2.41 s", with "N unchanged" after the
// translated when files were left alone as their translation is what they
// hold, "N up to date" after that when -u passed any over, and "N not done"
// after the failed when the batch was stopped.
std::string summary_text(const BatchTotals& totals, double seconds);

// The --report table: a header line, then per file its path, status,
// labels, labels changed, replacements, bytes in, bytes out and error, by
// tabs. A tab, line end or backslash in a path or error is written \t, \n,
// \\. With ReportFormat::jsonl, the lines of report_jsonl.h instead. Each
// line goes out in one write. False when the report could not be written.
bool write_report(std::FILE* report, ReportFormat format, const BatchList& list,
                  const BatchResults& results, const BatchTotals& totals, double seconds);

}  // namespace keyswap
