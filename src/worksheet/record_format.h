// The bytes of a worksheet record. A record is a 4-byte header, a 16-bit
// type and the 16-bit length of the body that follows it, each stored low
// byte first whatever the host's order, then the body. A cell's body, a
// label's among them, begins with a format byte, a 16-bit column and a
// 16-bit row (low byte first); a label's text follows from byte 5, normally
// ended by a NUL.
//
// Everything that reads or writes record bytes goes through these constants
// and helpers: the record walk, the label writers, keyswap-dict's scanner,
// the example generator, the benchmarks' generator and the test fixtures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace keyswap {

inline constexpr std::size_t RECORD_HEADER_SIZE = 4;
inline constexpr std::size_t RECORD_TYPE_OFFSET = 0;
inline constexpr std::size_t RECORD_LENGTH_OFFSET = 2;
// The largest body a 16-bit length can declare.
inline constexpr std::size_t MAX_RECORD_LENGTH = 0xFFFF;

// The first record of a worksheet; its body is the 16-bit version word,
// which therefore stands at file offsets 4 and 5.
inline constexpr std::uint16_t VERSION_RECORD_TYPE = 0;
inline constexpr std::uint16_t VERSION_RECORD_LENGTH = 2;
// The record that ends a worksheet; nothing after it is read.
inline constexpr std::uint16_t END_RECORD_TYPE = 1;
// A number cell (format, column, row, an 8-byte value), which keyswap copies
// like any record that is not a label; the generators write it.
inline constexpr std::uint16_t NUMBER_RECORD_TYPE = 14;
// Label records of version-4 worksheets, and of every other version.
inline constexpr std::uint16_t LABEL_RECORD_TYPE_V4 = 15;
inline constexpr std::uint16_t LABEL_RECORD_TYPE_OTHER = 22;

inline constexpr std::size_t LABEL_FORMAT_OFFSET = 0;
inline constexpr std::size_t LABEL_COLUMN_OFFSET = 1;
inline constexpr std::size_t LABEL_ROW_OFFSET = 3;
inline constexpr std::size_t LABEL_TEXT_OFFSET = 5;

struct RecordHeader {
  std::uint16_t type = 0;
  std::uint16_t length = 0;
};

// The 16-bit value stored low byte first at `at`.
inline std::uint16_t read_u16(const char* at) {
  const auto* raw = reinterpret_cast<const unsigned char*>(at);
  return static_cast<std::uint16_t>(raw[0] | (raw[1] << 8));
}

// The header whose first byte is at `at`, which has RECORD_HEADER_SIZE bytes.
inline RecordHeader read_record_header(const char* at) {
  return RecordHeader{read_u16(at + RECORD_TYPE_OFFSET), read_u16(at + RECORD_LENGTH_OFFSET)};
}

inline void append_u16(std::string& out, std::uint16_t value) {
  const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  out.append(bytes, sizeof bytes);
}

inline void append_record_header(std::string& out, std::uint16_t type, std::uint16_t length) {
  append_u16(out, type);
  append_u16(out, length);
}

// The first LABEL_TEXT_OFFSET bytes of a cell's body, a label's or a
// number's: its format byte, column and row.
inline void append_cell_start(std::string& out, unsigned char format, std::uint16_t column,
                              std::uint16_t row) {
  out += static_cast<char>(format);
  append_u16(out, column);
  append_u16(out, row);
}

// Rewrites the length of the header that begins at `header`, for a body
// whose length was known only once it was written.
inline void patch_record_length(char* header, std::uint16_t length) {
  header[RECORD_LENGTH_OFFSET] = static_cast<char>(length & 0xFF);
  header[RECORD_LENGTH_OFFSET + 1] = static_cast<char>(length >> 8);
}

}  // namespace keyswap
