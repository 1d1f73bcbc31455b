/*
 * Follows worksheet records through output that arrives in arbitrary pieces, keeping its place in
 * LabelLimits between calls. Each record's header is gathered first, then its body is counted
 * down; label bodies are also measured, and judged once complete. Bytes must arrive in order from
 * the file's first record, or headers are read from the wrong place.
 */
#include "core/label_limits.h"

#include <algorithm>

#include "core/keyswap.h"
#include "worksheet/record_format.h"

namespace keyswap {

namespace {

void end_label(LabelLimits& limits, std::vector<OverLimitLabel>& over) {
  // A text exactly at the limit passes.
  if (limits.text_length <= limits.limit) return;
  OverLimitLabel label;
  label.label = limits.label - 1;
  label.record = limits.record;
  label.has_cell = limits.body_read >= LABEL_TEXT_OFFSET;
  if (label.has_cell) {
    // Both numbers are stored low byte first: 02 00 07 00 after the leading byte gives column 2
    // and row 7, cell C8.
    label.column = static_cast<std::uint16_t>(limits.leading[1] | (limits.leading[2] << 8));
    label.row = static_cast<std::uint16_t>(limits.leading[3] | (limits.leading[4] << 8));
  }
  label.length = limits.text_length;
  label.limit = limits.limit;
  over.push_back(label);
}

// Takes the body bytes of a label, as many of `bytes` as the body has left.
std::size_t take_label_body(LabelLimits& limits, std::string_view bytes) {
  const std::size_t count = std::min(bytes.size(), limits.body_left);
  for (std::size_t i = 0; i < count; ++i) {
    // `body_read` still counts only earlier pieces here; the caller advances it afterwards.
    const std::size_t at = limits.body_read + i;
    if (at < LABEL_TEXT_OFFSET) {
      limits.leading[at] = static_cast<unsigned char>(bytes[i]);
    } else if (!limits.text_ended) {
      // The text ends at its first NUL, and body bytes after that are not counted.
      if (bytes[i] == '\0') {
        limits.text_ended = true;
      } else {
        ++limits.text_length;
      }
    }
  }
  return count;
}

}  // namespace

void watch_label_limits(LabelLimits& limits, std::string_view bytes,
                        std::vector<OverLimitLabel>& over) {
  while (!bytes.empty()) {
    if (limits.header_held < RECORD_HEADER_SIZE) {
      // Taken one byte at a time, as a header may be split between two pieces.
      limits.header[limits.header_held++] = static_cast<unsigned char>(bytes[0]);
      bytes.remove_prefix(1);
      if (limits.header_held < RECORD_HEADER_SIZE) continue;
      ++limits.record;
      const auto type = static_cast<std::uint16_t>(limits.header[0] | (limits.header[1] << 8));
      // Low byte first: 0x10 then 0x01 makes a body of 272 bytes.
      limits.body_left = static_cast<std::size_t>(limits.header[2] | (limits.header[3] << 8));
      limits.body_read = 0;
      limits.in_label = type == limits.label_record_type;
      if (limits.in_label) {
        ++limits.label;
        limits.text_ended = false;
        limits.text_length = 0;
      }
    } else {
      const std::size_t taken = limits.in_label ? take_label_body(limits, bytes)
                                                : std::min(bytes.size(), limits.body_left);
      limits.body_left -= taken;
      limits.body_read += taken;
      bytes.remove_prefix(taken);
    }
    // Tested after the header as well as after the body, so a record with an empty body ends at
    // once, even at the end of a piece.
    if (limits.header_held == RECORD_HEADER_SIZE && limits.body_left == 0) {
      if (limits.in_label) end_label(limits, over);
      limits.header_held = 0;
      limits.in_label = false;
    }
  }
}

}  // namespace keyswap
