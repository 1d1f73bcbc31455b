// Worksheet files built from bytes in test code. A worksheet is the
// concatenation of its records, so fixtures read as a list of them:
//   version_record(VERSION_4) + label_record(LABEL_V4, "{copy}") + end_record()
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "worksheet/record_format.h"

namespace keyswap::testing {

inline constexpr std::uint16_t VERSION_4 = 0x0404;  // version word of version-4 worksheets
inline constexpr std::uint16_t VERSION_6 = 0x0600;
inline constexpr std::uint16_t VERSION_16 = 0x1000;
inline constexpr std::uint16_t LABEL_V4 = LABEL_RECORD_TYPE_V4;
inline constexpr std::uint16_t LABEL_V16 = LABEL_RECORD_TYPE_OTHER;

// The five leading bytes label_record uses unless told otherwise.
inline const std::string DEFAULT_LEADING("\xFF\x01\x00\x02\x00", 5);

// A record header alone: type and length, each two bytes low byte first.
std::string record_header(std::uint16_t type, std::uint16_t length);

// A whole record whose length is the size of `body` (at most 65,535 bytes).
std::string record_bytes(std::uint16_t type, const std::string& body);

// A record that declares `length` but carries `body`, which may be shorter
// (a record cut off by the end of the file) or longer.
std::string record_bytes(std::uint16_t type, std::uint16_t length, const std::string& body);

// The first record of a worksheet: type 0, length 2, body = `version_word`
// low byte first (so 0x0404 gives 00 00 02 00 04 04).
std::string version_record(std::uint16_t version_word);

// A label record: `leading` + `text` + NUL + `trailing`. Bodies without a
// NUL are made with record_bytes.
std::string label_record(std::uint16_t type, const std::string& text,
                         const std::string& leading = DEFAULT_LEADING,
                         const std::string& trailing = "");

// The end record: type 1, length 0.
std::string end_record();

// A version-4 worksheet of at least `size` bytes: a label holding "{copy"
// and "{let" keywords and a 1000-byte record of another type, repeated, and
// the end record. Large enough, it keeps a run busy for a while.
std::string large_worksheet(std::size_t size);

}  // namespace keyswap::testing
