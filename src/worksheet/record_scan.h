// A worksheet's records read by their headers alone, in large blocks, the
// bodies stepped over: the pass that finds where a label stands and whether
// a file is a whole worksheet, for reports that name a record and a cell.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "worksheet/record_format.h"

namespace keyswap {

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

// A scan from byte 0 of `in`.
RecordScan start_scan(std::FILE* in);

// Takes up to `count` bytes, copying them to `into` when it is not null;
// returns how many there were.
std::size_t take(RecordScan& scan, unsigned char* into, std::size_t count);

// Reads the next record's header into `header` and steps over its body.
ScanStep next_record(RecordScan& scan, RecordHeader& header);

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
