// What keyswap-dict finds out about a file before it hands it to the
// libraries, whose read failures end the process: a file the tool cannot
// use is reported by name and skipped, and the other files are still read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace keyswap {

// Why `name` cannot be read as an input (it does not exist, is a
// directory or another non-regular file, or cannot be opened), or empty
// when it can.
std::string unreadable_reason(const char* name);

// Why the first bytes of a file (`head`) are not those of a dictionary
// (they make a worksheet, or most of them are control bytes), or empty.
std::string not_a_dictionary_reason(const std::string& head);

// Up to `limit` bytes from the start of `name`; empty when it cannot be
// read.
std::string file_head(const char* name, std::size_t limit);

// Why the worksheet open in `in` (at byte 0) could not be walked to its end
// record: a record cut short, no end record, a read failure. Empty when the
// walk would reach the end record. Only lengths are read, so this costs a
// pass over the file's headers. Leaves `in` at an unspecified position.
std::string worksheet_structure_fault(std::FILE* in);

// The numbers (counted from 1, the first record included) of the records
// that are the labels with the given ordinals (counted from 0, ascending),
// for a worksheet whose structure is sound. Leaves `in` at an unspecified
// position.
std::vector<std::uint64_t> label_record_numbers(std::FILE* in, std::uint16_t label_record_type,
                                                const std::vector<std::uint64_t>& label_ordinals);

}  // namespace keyswap
