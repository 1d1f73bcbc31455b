/*
 * Builds worksheet records as strings, each helper on top of a simpler one: the version and label
 * helpers make a body, record_bytes puts a header before it, and append_record_header writes that
 * header.
 */
#include "support/worksheet_bytes.h"

#include "worksheet/record_format.h"

namespace keyswap::testing {

std::string record_header(std::uint16_t type, std::uint16_t length) {
  std::string out;
  append_record_header(out, type, length);
  return out;
}

std::string record_bytes(std::uint16_t type, const std::string& body) {
  // The length field has 16 bits: a body of 65,536 bytes would declare length 0.
  return record_bytes(type, static_cast<std::uint16_t>(body.size()), body);
}

std::string record_bytes(std::uint16_t type, std::uint16_t length, const std::string& body) {
  return record_header(type, length) + body;
}

std::string version_record(std::uint16_t version_word) {
  std::string body;
  append_u16(body, version_word);
  return record_bytes(VERSION_RECORD_TYPE, body);
}

std::string label_record(std::uint16_t type, const std::string& text, const std::string& leading,
                         const std::string& trailing) {
  // The NUL is given by count, because a "\0" literal would be added as an empty string.
  return record_bytes(type, leading + text + std::string(1, '\0') + trailing);
}

std::string end_record() { return record_header(END_RECORD_TYPE, 0); }

std::string large_worksheet(std::size_t size) {
  // One unit takes 1,237 bytes, and only whole units are added: size 2,000 gives two units, 2,484
  // bytes with the version and end records.
  std::string unit = label_record(LABEL_V4, "{copy A1..B5} {let C7} " + std::string(200, 'x')) +
                     record_bytes(NUMBER_RECORD_TYPE, std::string(1000, 'n'));
  std::string sheet = version_record(VERSION_4);
  sheet.reserve(size + unit.size() + 4);
  while (sheet.size() < size) sheet += unit;
  return sheet + end_record();
}

}  // namespace keyswap::testing
