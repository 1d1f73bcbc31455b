/*
 * Turns the results of a batch into text: the progress line, the closing summary, and the report
 * with a line per file in tab-separated or JSON form. Totals are built up one result at a time,
 * and the summary and the JSON report's last line are then made from them. Report lines go
 * straight to the file descriptor rather than through the stream's buffer, and the first write
 * that fails ends the report.
 */
#include "batch_tool/batch_report.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>

#include "batch_tool/report_jsonl.h"
#include "encoding/tsv_field.h"
#include "i18n/localized.h"

namespace keyswap {

namespace {

std::string number(std::uint64_t value) { return std::to_string(value); }

// The text is cut at 63 characters, which the buffer's size sets.
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// One line in one write, so that no other writer's bytes fall inside it.
bool write_line(int fd, std::string_view line) {
  // One write is the usual case; the loop goes round again only after an interrupted call, or for
  // the rest of a line taken in part.
  while (!line.empty()) {
    const ssize_t written = ::write(fd, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a failure too, or the loop could spin forever.
    if (written <= 0) return false;
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The fields must stay in the order of the header that write_report writes. Only the path and the
// error are free text, so only they go through tsv_field.
std::string tsv_line(const BatchFile& file, const FileResult& result) {
  return tsv_field(file.input) + "\t" + status_word(result.outcome) + "\t" +
         number(result.counts.labels) + "\t" + number(result.counts.labels_changed) + "\t" +
         number(result.counts.replacements) + "\t" + number(result.counts.bytes_in) + "\t" +
         number(result.counts.bytes_out) + "\t" + tsv_field(result.error) + "\t" +
         number(result.over_limit) + "\n";
}

}  // namespace

const char* status_word(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::translated: return "translated";
    case FileOutcome::unchanged: return "unchanged";
    case FileOutcome::up_to_date: return "up-to-date";
    case FileOutcome::passed_over: return "passed-over";
    case FileOutcome::failed: return "failed";
    case FileOutcome::not_done: return "not-done";
  }
  // Reached only by a value that matches no enumerator.
  return "not-done";
}

void add_to_totals(BatchTotals& totals, const FileResult& result) {
  switch (result.outcome) {
    case FileOutcome::translated: ++totals.translated; break;
    case FileOutcome::unchanged: ++totals.unchanged; break;
    case FileOutcome::up_to_date: ++totals.up_to_date; break;
    case FileOutcome::passed_over: ++totals.passed_over; break;
    case FileOutcome::failed: ++totals.failed; break;
    case FileOutcome::not_done: ++totals.not_done; break;
  }
  // Only files that were translated or found unchanged add to the sums below; a failed file's
  // counts can still show in its own report line.
  if (result.outcome != FileOutcome::translated && result.outcome != FileOutcome::unchanged) {
    return;
  }
  totals.labels += result.counts.labels;
  totals.labels_changed += result.counts.labels_changed;
  totals.replacements += result.counts.replacements;
  totals.over_limit += result.over_limit;
  totals.bytes_in += result.counts.bytes_in;
  totals.bytes_out += result.counts.bytes_out;
}

std::string progress_text(std::uint64_t done, std::uint64_t total, std::uint64_t bytes_done,
                          std::uint64_t bytes_total, double seconds) {
  std::string text = localized_format("%s/%s files", {number(done), number(total)});
  // Without time or bytes there is no rate to divide by, as in the pool's first draw, which passes
  // zero for both.
  if (seconds <= 0 || bytes_done == 0) return text;
  const double rate = static_cast<double>(bytes_done) / seconds;
  text += ", " + fixed(rate / 1e6, 1) + " MB/s";
  // Also keeps the unsigned subtraction from wrapping round.
  if (bytes_total > bytes_done) {
    // Rounded up to whole seconds: 10 MB done of 322 MB in 2 s is 5 MB/s, so 312 MB take 62.4 s,
    // shown as "1:03". Minutes are not carried into hours: 3700 s reads "61:40".
    const auto left =
        static_cast<std::uint64_t>(std::ceil(static_cast<double>(bytes_total - bytes_done) / rate));
    const std::string clock =
        number(left / 60) + ":" + (left % 60 < 10 ? "0" : "") + number(left % 60);
    text += localized_format(", %s left", {clock});
  }
  return text;
}

std::string summary_text(const BatchTotals& totals, double seconds, bool dry_run) {
  std::string text =
      fill_format(dry_run ? localized("would translate %s, ") : localized("%s translated, "),
                  {number(totals.translated)});
  // Parts with a zero count are left out, except translated, passed over, failed, labels and
  // replacements, which are always told.
  if (totals.unchanged > 0) text += localized_format("%s unchanged, ", {number(totals.unchanged)});
  if (totals.up_to_date > 0) {
    text += localized_format("%s up to date, ", {number(totals.up_to_date)});
  }
  text += localized_format("%s passed over, %s failed",
                           {number(totals.passed_over), number(totals.failed)});
  if (totals.not_done > 0) text += localized_format(", %s not done", {number(totals.not_done)});
  text += fill_format(dry_run ? localized("; %s of %s labels would change")
                              : localized("; %s of %s labels changed"),
                      {number(totals.labels_changed), number(totals.labels)});
  text += fill_format(localized_count(", %s replacement", ", %s replacements", totals.replacements),
                      {number(totals.replacements)});
  if (totals.over_limit > 0) {
    text += fill_format(
        localized_count(", %s over its limit", ", %s over their limit", totals.over_limit),
        {number(totals.over_limit)});
  }
  text += "; " + fixed(seconds, 2) + " s";  // the unit reads alike in every language
  return text;
}

bool write_report(std::FILE* report, ReportFormat format, const BatchList& list,
                  const BatchResults& results, const BatchTotals& totals, double seconds) {
  // Empties the stream's buffer first, so that text already in it comes before the lines written
  // to the descriptor.
  if (std::fflush(report) != 0) return false;
  const int fd = ::fileno(report);
  const bool jsonl = format == ReportFormat::jsonl;
  if (!jsonl && !write_line(fd,
                            "path\tstatus\tlabels\tlabels_changed\treplacements\tbytes_in\t"
                            "bytes_out\terror\tover_limit\n")) {
    return false;
  }
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    const BatchFile file = batch_file(list, i);
    const FileResult result = result_at(results, i);
    const std::string line = jsonl ? jsonl_file_line(file, result) : tsv_line(file, result);
    if (!write_line(fd, line)) return false;
  }
  // Only the JSON form ends with a summary line; the tab-separated one uses neither the totals nor
  // the seconds.
  return !jsonl || write_line(fd, jsonl_summary_line(totals, seconds));
}

}  // namespace keyswap
