#include "batch_tool/report_jsonl.h"

#include <array>
#include <cstdio>

#include "batch_tool/batch_report.h"
#include "encoding/utf8.h"

namespace keyswap {

namespace {

void append_escape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default: break;
  }
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "\\u%04x", byte);
  out += text.data();
}

std::string number(std::uint64_t value) { return std::to_string(value); }

std::string field(std::string_view name, const std::string& value) {
  return ",\"" + std::string(name) + "\":" + value;
}

}  // namespace

std::string json_string(std::string_view bytes) {
  std::string out = "\"";
  out.reserve(bytes.size() + 2);
  while (!bytes.empty()) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    if (byte >= 0x80) {
      const std::size_t length = printable_utf8_length(bytes, 0);
      if (length > 0) {
        out += bytes.substr(0, length);
        bytes.remove_prefix(length);
        continue;
      }
      // A C1 control written in UTF-8 is escaped as the character it is.
      if (utf8_sequence_length(bytes, 0) == 2) {
        append_escape(out, static_cast<unsigned char>(bytes[1]));
        bytes.remove_prefix(2);
        continue;
      }
    }
    if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') {
      append_escape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
    bytes.remove_prefix(1);
  }
  return out + "\"";
}

std::string jsonl_file_line(const BatchFile& file, const FileResult& result) {
  const FileCounts& counts = result.counts;
  std::string line = "{\"type\":\"file\"";
  line += field("path", json_string(file.input));
  line += field("output", file.output.empty() ? "null" : json_string(file.output));
  line += field("status", json_string(status_word(result.outcome)));
  line += field("labels", number(counts.labels));
  line += field("changed", number(counts.labels_changed));
  line += field("replacements", number(counts.replacements));
  line += field("over_limit", number(result.over_limit));
  line += field("bytes_in", number(counts.bytes_in));
  line += field("bytes_out", number(counts.bytes_out));
  line += field("reason", result.error.empty() ? "null" : json_string(result.error));
  return line + "}\n";
}

std::string jsonl_summary_line(const BatchTotals& totals, double seconds) {
  std::array<char, 32> time{};
  std::snprintf(time.data(), time.size(), "%.3f", seconds);
  std::string line = "{\"type\":\"summary\"";
  line += field("files", number(totals.translated + totals.unchanged + totals.up_to_date +
                                totals.passed_over + totals.failed + totals.not_done));
  line += field("translated", number(totals.translated));
  line += field("unchanged", number(totals.unchanged));
  line += field("up_to_date", number(totals.up_to_date));
  line += field("passed_over", number(totals.passed_over));
  line += field("failed", number(totals.failed));
  line += field("not_done", number(totals.not_done));
  line += field("labels", number(totals.labels));
  line += field("changed", number(totals.labels_changed));
  line += field("replacements", number(totals.replacements));
  line += field("over_limit", number(totals.over_limit));
  line += field("bytes_in", number(totals.bytes_in));
  line += field("bytes_out", number(totals.bytes_out));
  line += field("seconds", time.data());
  return line + "}\n";
}

}  // namespace keyswap
