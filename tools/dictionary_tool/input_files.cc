/*
 * Checks that a worksheet file can be opened and that its records run unbroken to an end record,
 * and finds the record number and cell of chosen labels. The two passes over records share one
 * block-buffered scan, which counts its own file offset as bytes are taken. Each pass rewinds the
 * stream first, so it does not matter where an earlier reader left it. Faults come back as text
 * that continues a sentence about the file, and an empty string means none was found.
 */
#include "dictionary_tool/input_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file.h"
#include "worksheet/label_body.h"
#include "worksheet/record_format.h"
#include "worksheet/worksheet.h"

namespace keyswap {

namespace {

constexpr std::size_t SCAN_BLOCK_SIZE = std::size_t{1} << 20;

// Reads a worksheet's record headers in large blocks and steps over the
// bodies, without looking into them.
struct RecordScan {
  std::FILE* file = nullptr;
  std::string block;
  std::size_t next = 0;      // first unused byte of `block`
  std::uint64_t offset = 0;  // file offset of block[next]
  bool failed = false;       // a read failed (not the end of the file)
};

enum class ScanStep { record, end_of_file, cut_header, cut_body, read_error };

// Makes at least one unused byte available; false at the end or on failure.
bool refill(RecordScan& scan) {
  if (scan.next < scan.block.size()) return true;
  scan.block.resize(SCAN_BLOCK_SIZE);
  const std::size_t got = std::fread(scan.block.data(), 1, SCAN_BLOCK_SIZE, scan.file);
  scan.block.resize(got);
  scan.next = 0;
  // A read that fails after delivering some bytes is not a failure yet: those bytes are used
  // first, and the stream's error flag stays set until a later read delivers none.
  if (got == 0 && std::ferror(scan.file) != 0) scan.failed = true;
  return got > 0;
}

// Takes up to `count` bytes, copying them to `into` when it is not null;
// returns how many there were.
std::size_t take(RecordScan& scan, unsigned char* into, std::size_t count) {
  std::size_t taken = 0;
  while (taken < count && refill(scan)) {
    // A request may span blocks: with 10 bytes left and 14 wanted, the first turn takes 10 and the
    // next takes 4 from a fresh block.
    const std::size_t here = std::min(count - taken, scan.block.size() - scan.next);
    if (into != nullptr) std::memcpy(into + taken, scan.block.data() + scan.next, here);
    scan.next += here;
    scan.offset += here;
    taken += here;
  }
  return taken;
}

ScanStep next_record(RecordScan& scan, RecordHeader& header) {
  unsigned char raw[RECORD_HEADER_SIZE];
  const std::size_t got = take(scan, raw, sizeof raw);
  // Tested before the count, because a failed read also comes up short and would pass for the end
  // of the file.
  if (scan.failed) return ScanStep::read_error;
  if (got == 0) return ScanStep::end_of_file;
  if (got < sizeof raw) return ScanStep::cut_header;
  header = read_record_header(reinterpret_cast<const char*>(raw));
  // The body is read through rather than seeked over, since a seek past the end can succeed and
  // hide a cut body. A length of 0 passes at once.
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

}  // namespace

FilePtr memory_stream(std::string& bytes) {
  return FilePtr(::fmemopen(bytes.data(), bytes.size(), "rb"));
}

std::string worksheet_file_fault(const char* name) {
  struct stat status {};
  if (::stat(name, &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return "is a directory";
  // Settled before the open, which on a pipe without a writer would block.
  if (!S_ISREG(status.st_mode)) {
    return "is not a regular file: a worksheet is read to its end record before it is walked, "
           "which a pipe or device does not allow";
  }
  FilePtr file = open_file(name, "rb");
  if (!file) return std::strerror(errno);
  return "";
}

std::string worksheet_structure_fault(std::FILE* in) {
  RecordScan scan = start_scan(in);
  RecordHeader header;
  for (std::uint64_t number = 1;; ++number) {
    // Taken before the step, so messages give the offset of the record's header.
    const std::uint64_t at = scan.offset;
    const ScanStep step = next_record(scan, header);
    if (step == ScanStep::record) {
      if (header.type == END_RECORD_TYPE) return "";
      continue;
    }
    const std::string record =
        "record " + std::to_string(number) + " (at byte " + std::to_string(at) + ")";
    switch (step) {
      case ScanStep::record: return "";
      case ScanStep::end_of_file:
        return "is not a complete worksheet: it ends after record " + std::to_string(number - 1) +
               " without an end record";
      case ScanStep::cut_header:
        return "is not a complete worksheet: it ends inside the header of " + record;
      case ScanStep::cut_body:
        return "is not a complete worksheet: " + record + " declares " +
               std::to_string(header.length) + " body bytes, but the file ends " +
               std::to_string(scan.offset - at - RECORD_HEADER_SIZE) + " bytes into them";
      case ScanStep::read_error: return std::string("cannot be read: ") + std::strerror(errno);
    }
  }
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
    // The count of places found is also the index of the next ordinal wanted, so ordinals must
    // strictly ascend: after a repeated one, nothing would match again. The label count advances
    // only on label records.
    if (type == label_record_type && label++ == label_ordinals[places.size()]) {
      LabelPlace place;
      place.record = number;
      unsigned char leading[LABEL_TEXT_OFFSET];
      const std::size_t got = take(scan, leading, std::min(length, sizeof leading));
      length -= got;
      if (got == sizeof leading) {
        place.has_cell = true;
        place.column = static_cast<std::uint16_t>(leading[1] | (leading[2] << 8));
        place.row = static_cast<std::uint16_t>(leading[3] | (leading[4] << 8));
      }
      // Added even when the body is too short for a cell, so that each place keeps the index of
      // its ordinal.
      places.push_back(place);
    }
    if (take(scan, nullptr, length) < length) break;
  }
  return places;
}

std::string cell_name(const LabelPlace& place) {
  if (!place.has_cell) return "?";
  std::string letters;
  // Letters have no zero digit, hence the 1 added first and taken off at each step: column 27
  // starts as 28, gives B, then 1 gives A, making AB.
  for (std::uint32_t column = place.column + 1U; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters + std::to_string(place.row + 1U);
}

std::string label_place_text(const LabelPlace& place) {
  return "record " + std::to_string(place.record) + ", cell " + cell_name(place);
}

}  // namespace keyswap
