#include "batch_tool/batch_report.h"

#include <cinttypes>
#include <cmath>

namespace keyswap {

namespace {

std::string number(std::uint64_t value) { return std::to_string(value); }

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

const char* status_word(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::translated: return "translated";
    case FileOutcome::unchanged: return "unchanged";
    case FileOutcome::passed_over: return "passed-over";
    case FileOutcome::failed: return "failed";
    case FileOutcome::not_done: return "not-done";
  }
  return "not-done";
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

void add_to_totals(BatchTotals& totals, const FileResult& result) {
  switch (result.outcome) {
    case FileOutcome::translated: ++totals.translated; break;
    case FileOutcome::unchanged: ++totals.unchanged; break;
    case FileOutcome::passed_over: ++totals.passed_over; break;
    case FileOutcome::failed: ++totals.failed; break;
    case FileOutcome::not_done: ++totals.not_done; break;
  }
  if (result.outcome != FileOutcome::translated && result.outcome != FileOutcome::unchanged) {
    return;
  }
  totals.labels += result.counts.labels;
  totals.labels_changed += result.counts.labels_changed;
  totals.replacements += result.counts.replacements;
}

std::string progress_text(std::uint64_t done, std::uint64_t total, std::uint64_t bytes_done,
                          std::uint64_t bytes_total, double seconds) {
  std::string text = number(done) + "/" + number(total) + " files";
  if (seconds <= 0 || bytes_done == 0) return text;
  const double rate = static_cast<double>(bytes_done) / seconds;
  text += ", " + fixed(rate / 1e6, 1) + " MB/s";
  if (bytes_total > bytes_done) {
    const auto left =
        static_cast<std::uint64_t>(std::ceil(static_cast<double>(bytes_total - bytes_done) / rate));
    text +=
        ", " + number(left / 60) + ":" + (left % 60 < 10 ? "0" : "") + number(left % 60) + " left";
  }
  return text;
}

std::string summary_text(const BatchTotals& totals, double seconds) {
  std::string text = number(totals.translated) + " translated, ";
  if (totals.unchanged > 0) text += number(totals.unchanged) + " unchanged, ";
  text += number(totals.passed_over) + " passed over, " + number(totals.failed) + " failed";
  if (totals.not_done > 0) text += ", " + number(totals.not_done) + " not done";
  text += "; " + number(totals.labels_changed) + " of " + number(totals.labels) +
          " labels changed, " + number(totals.replacements) + " replacements; " +
          fixed(seconds, 2) + " s";
  return text;
}

bool write_report(std::FILE* report, const std::vector<BatchFile>& files,
                  const std::vector<FileResult>& results) {
  std::string table =
      "path\tstatus\tlabels\tlabels_changed\treplacements\tbytes_in\tbytes_out\terror\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileResult& result = results[i];
    table += escaped(files[i].input) + "\t" + status_word(result.outcome) + "\t" +
             number(result.counts.labels) + "\t" + number(result.counts.labels_changed) + "\t" +
             number(result.counts.replacements) + "\t" + number(result.counts.bytes_in) + "\t" +
             number(result.counts.bytes_out) + "\t" + escaped(result.error) + "\n";
  }
  return std::fwrite(table.data(), 1, table.size(), report) == table.size() &&
         std::fflush(report) == 0;
}

}  // namespace keyswap
