#include "batch_tool/batch_report.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cmath>

#include "batch_tool/report_jsonl.h"

namespace keyswap {

namespace {

std::string number(std::uint64_t value) { return std::to_string(value); }

// A path or an error in a row of the table: tab, line end and backslash as
// \t, \n and \\, and every other control character (C0, DEL, C1) and byte
// that is not UTF-8 as \xHH, so that a row stays one line of the table and
// nothing of a name acts on a terminal the report is shown on.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    const std::size_t character = byte >= 0x80 ? printable_utf8_length(text) : 0;
    std::size_t length = 1;
    if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
    } else if (character > 0) {
      out += text.substr(0, character);
      length = character;
    } else {
      std::array<char, 8> hex{};
      std::snprintf(hex.data(), hex.size(), "\\x%02X", byte);
      out += hex.data();
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// One line in one write, so that no other writer's bytes fall inside it.
bool write_line(int fd, std::string_view line) {
  while (!line.empty()) {
    const ssize_t written = ::write(fd, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string tsv_line(const BatchFile& file, const FileResult& result) {
  return escaped(file.input) + "\t" + status_word(result.outcome) + "\t" +
         number(result.counts.labels) + "\t" + number(result.counts.labels_changed) + "\t" +
         number(result.counts.replacements) + "\t" + number(result.counts.bytes_in) + "\t" +
         number(result.counts.bytes_out) + "\t" + escaped(result.error) + "\n";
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
  if (totals.up_to_date > 0) text += number(totals.up_to_date) + " up to date, ";
  text += number(totals.passed_over) + " passed over, " + number(totals.failed) + " failed";
  if (totals.not_done > 0) text += ", " + number(totals.not_done) + " not done";
  text += "; " + number(totals.labels_changed) + " of " + number(totals.labels) +
          " labels changed, " + number(totals.replacements) + " replacements; " +
          fixed(seconds, 2) + " s";
  return text;
}

bool write_report(std::FILE* report, ReportFormat format, const BatchList& list,
                  const BatchResults& results, const BatchTotals& totals, double seconds) {
  if (std::fflush(report) != 0) return false;
  const int fd = ::fileno(report);
  const bool jsonl = format == ReportFormat::jsonl;
  if (!jsonl && !write_line(fd,
                            "path\tstatus\tlabels\tlabels_changed\treplacements\tbytes_in\t"
                            "bytes_out\terror\n")) {
    return false;
  }
  for (std::size_t i = 0; i < list.files.size(); ++i) {
    const BatchFile file = batch_file(list, i);
    const FileResult result = result_at(results, i);
    const std::string line = jsonl ? jsonl_file_line(file, result) : tsv_line(file, result);
    if (!write_line(fd, line)) return false;
  }
  return !jsonl || write_line(fd, jsonl_summary_line(totals, seconds));
}

}  // namespace keyswap
