// What keyswap-dict finds out about a file before it hands it to the
// libraries, whose read failures end the process: a file the tool cannot
// use is reported by name and skipped, and the other files are still read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"

namespace keyswap {

// A read-only stream over `bytes`, which must outlive it; null when none
// can be made.
FilePtr memory_stream(std::string& bytes);

// Why `name` cannot be opened as a worksheet to walk (it does not exist, is
// a directory, or is not a regular file: a worksheet is read to its end
// record before it is walked, which a pipe or device does not allow), or
// empty when it can.
std::string worksheet_file_fault(const char* name);

// Why the worksheet open in `in` (at byte 0) could not be walked to its end
// record: a record cut short, no end record, a read failure. Empty when the
// walk would reach the end record. Only lengths are read, so this costs a
// pass over the file's headers. Leaves `in` at an unspecified position.
std::string worksheet_structure_fault(std::FILE* in);

// Where a label stands: its record's number (counted from 1, the first
// record included) and its cell, from the column and row that its body's
// bytes 1-4 hold (each 16 bits, low byte first).
struct LabelPlace {
  std::uint64_t record = 0;
  bool has_cell = false;  // the body is long enough to hold them
  std::uint16_t column = 0;
  std::uint16_t row = 0;
};

// The places of the labels with the given ordinals (counted from 0,
// ascending), for a worksheet whose structure is sound. Leaves `in` at an
// unspecified position.
std::vector<LabelPlace> label_places(std::FILE* in, std::uint16_t label_record_type,
                                     const std::vector<std::uint64_t>& label_ordinals);

// The cell's name as a spreadsheet shows it: the column in letters (0 is
// A, 25 Z, 26 AA), then the row counted from 1 ("B7" for column 1, row 6);
// "?" when the body did not hold them.
std::string cell_name(const LabelPlace& place);

// "record N, cell B7", as reports name a label.
std::string label_place_text(const LabelPlace& place);

}  // namespace keyswap
