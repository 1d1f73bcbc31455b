/*
 * Checks a worksheet before it is walked and gives back each problem as text, with an empty string
 * meaning none was found. open_input_walk first asks worksheet_file_fault about the name, then
 * opens the file itself; worksheet_structure_fault later runs over that open stream, record by
 * record.
 */
#include "dictionary_tool/input_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "i18n/localized.h"
#include "platform/file.h"
#include "worksheet/label_body.h"
#include "worksheet/record_format.h"
#include "worksheet/record_scan.h"
#include "worksheet/worksheet.h"

namespace keyswap {

// The stream reads the string's own buffer at its present size, so `bytes` must not be resized or
// reassigned while the stream is in use.
FilePtr memory_stream(std::string& bytes) {
  return FilePtr(::fmemopen(bytes.data(), bytes.size(), "rb"));
}

std::string worksheet_file_fault(const char* name) {
  struct stat status {};
  // stat follows symbolic links, so a link is judged by its target.
  if (::stat(name, &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return localized("is a directory");
  if (!S_ISREG(status.st_mode)) {
    return localized(
        "is not a regular file: a worksheet is read to its end record before it is "
        "walked, which a pipe or device does not allow");
  }
  // Opened only to learn whether it can be; the caller opens it again.
  FilePtr file = open_file(name, "rb");
  if (!file) return std::strerror(errno);
  return "";
}

std::string worksheet_structure_fault(std::FILE* in) {
  RecordScan scan = start_scan(in);
  RecordHeader header;
  for (std::uint64_t number = 1;; ++number) {
    // Taken before next_record moves the offset, so messages name the record's first byte.
    const std::uint64_t at = scan.offset;
    const ScanStep step = next_record(scan, header);
    if (step == ScanStep::record) {
      // Whatever follows the end record is not looked at.
      if (header.type == END_RECORD_TYPE) return "";
      continue;
    }
    const std::string record =
        localized_format("record %s (at byte %s)", {std::to_string(number), std::to_string(at)});
    switch (step) {
      case ScanStep::record: return "";
      case ScanStep::end_of_file:
        // Record `number` was not found, so the last one read is number - 1: 0 for a file without
        // records.
        return localized_format(
            "is not a complete worksheet: it ends after record %s without an "
            "end record",
            {std::to_string(number - 1)});
      case ScanStep::cut_header:
        return localized_format("is not a complete worksheet: it ends inside the header of %s",
                                {record});
      case ScanStep::cut_body:
        return localized_format(
            "is not a complete worksheet: %s declares %s body bytes, but the file ends %s bytes "
            "into them",
            {record, std::to_string(header.length),
             std::to_string(scan.offset - at - RECORD_HEADER_SIZE)});
      case ScanStep::read_error:
        return localized_format("cannot be read: %s", {std::strerror(errno)});
    }
  }
}

}  // namespace keyswap
