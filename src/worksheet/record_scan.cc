/*
 * Walks a worksheet's records through one block buffer, passing over bodies by reading on, not by
 * seeking. Both next_record and label_places get their bytes from take, which refills the buffer
 * as it runs dry; the scan carries the position and the error flag between calls. label_places
 * starts its own scan, and its results feed the texts built at the end.
 */
#include "worksheet/record_scan.h"

#include <algorithm>
#include <cstring>

#include "i18n/localized.h"
#include "worksheet/label_body.h"

namespace keyswap {

namespace {

constexpr std::size_t SCAN_BLOCK_SIZE = std::size_t{1} << 20;

// Makes at least one unused byte available; false at the end or on failure.
bool refill(RecordScan& scan) {
  if (scan.next < scan.block.size()) return true;
  scan.block.resize(SCAN_BLOCK_SIZE);
  const std::size_t got = std::fread(scan.block.data(), 1, SCAN_BLOCK_SIZE, scan.file);
  scan.block.resize(got);
  scan.next = 0;
  if (got == 0 && std::ferror(scan.file) != 0) scan.failed = true;
  return got > 0;
}

}  // namespace

// A header or body may straddle two blocks, so bytes are taken in pieces. A result below `count`
// means the input ended or a read failed; scan.failed tells which.
std::size_t take(RecordScan& scan, unsigned char* into, std::size_t count) {
  std::size_t taken = 0;
  while (taken < count && refill(scan)) {
    const std::size_t here = std::min(count - taken, scan.block.size() - scan.next);
    if (into != nullptr) std::memcpy(into + taken, scan.block.data() + scan.next, here);
    scan.next += here;
    scan.offset += here;
    taken += here;
  }
  return taken;
}

// The end record is returned like any other, so stopping there is left to the caller.
ScanStep next_record(RecordScan& scan, RecordHeader& header) {
  unsigned char raw[RECORD_HEADER_SIZE];
  const std::size_t got = take(scan, raw, sizeof raw);
  // Tested before the counts, since a failed read also comes back short and would pass for the end
  // of the file.
  if (scan.failed) return ScanStep::read_error;
  if (got == 0) return ScanStep::end_of_file;
  if (got < sizeof raw) return ScanStep::cut_header;
  header = read_record_header(reinterpret_cast<const char*>(raw));
  if (take(scan, nullptr, header.length) < header.length) {
    return scan.failed ? ScanStep::read_error : ScanStep::cut_body;
  }
  return ScanStep::record;
}

RecordScan start_scan(std::FILE* in) {
  RecordScan scan;
  scan.file = in;
  if (std::fseek(in, 0, SEEK_SET) != 0) scan.failed = true;
  return scan;
}

std::vector<LabelPlace> label_places(std::FILE* in, std::uint16_t label_record_type,
                                     const std::vector<std::uint64_t>& label_ordinals) {
  std::vector<LabelPlace> places;
  RecordScan scan = start_scan(in);
  std::uint64_t label = 0;
  unsigned char raw[4];
  for (std::uint64_t number = 1; places.size() < label_ordinals.size(); ++number) {
    if (take(scan, raw, sizeof raw) < sizeof raw) break;
    const auto type = static_cast<std::uint16_t>(raw[0] | (raw[1] << 8));
    std::size_t length = raw[2] | (raw[3] << 8);
    if (type == END_RECORD_TYPE) break;
    // places.size() doubles as the index of the next wanted ordinal, so ordinals must ascend
    // without repeats. With {0, 2}, label 1 is compared with 2 and passed over.
    if (type == label_record_type && label++ == label_ordinals[places.size()]) {
      LabelPlace place;
      place.record = number;
      unsigned char leading[LABEL_TEXT_OFFSET];
      const std::size_t got = take(scan, leading, std::min(length, sizeof leading));
      // The skip below must cover only the rest of the body, or it would run into the next record.
      length -= got;
      if (got == sizeof leading) {
        place.has_cell = true;
        place.column = static_cast<std::uint16_t>(leading[1] | (leading[2] << 8));
        place.row = static_cast<std::uint16_t>(leading[3] | (leading[4] << 8));
      }
      places.push_back(place);
    }
    if (take(scan, nullptr, length) < length) break;
  }
  return places;
}

std::string cell_name(const LabelPlace& place) {
  if (!place.has_cell) return "?";
  std::string letters;
  // Letters have no zero digit, hence the minus one: column 701 starts as 702, gives Z, leaves 26,
  // gives Z again: ZZ.
  for (std::uint32_t column = place.column + 1U; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters + std::to_string(place.row + 1U);
}

std::string label_place_text(const LabelPlace& place) {
  return localized_format("record %s, cell %s", {std::to_string(place.record), cell_name(place)});
}

}  // namespace keyswap
