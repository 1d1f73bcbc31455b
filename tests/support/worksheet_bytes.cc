#include "support/worksheet_bytes.h"

namespace keyswap::testing {

namespace {

void put_word(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

}  // namespace

std::string record_header(std::uint16_t type, std::uint16_t length) {
  std::string out;
  put_word(out, type);
  put_word(out, length);
  return out;
}

std::string record_bytes(std::uint16_t type, const std::string& body) {
  return record_bytes(type, static_cast<std::uint16_t>(body.size()), body);
}

std::string record_bytes(std::uint16_t type, std::uint16_t length, const std::string& body) {
  return record_header(type, length) + body;
}

std::string version_record(std::uint16_t version_word) {
  std::string body;
  put_word(body, version_word);
  return record_bytes(0, body);
}

std::string label_record(std::uint16_t type, const std::string& text, const std::string& leading,
                         const std::string& trailing) {
  return record_bytes(type, leading + text + std::string(1, '\0') + trailing);
}

std::string end_record() { return record_header(1, 0); }

std::string large_worksheet(std::size_t size) {
  std::string unit = label_record(LABEL_V4, "{copy A1..B5} {let C7} " + std::string(200, 'x')) +
                     record_bytes(14, std::string(1000, 'n'));
  std::string sheet = version_record(VERSION_4);
  sheet.reserve(size + unit.size() + 4);
  while (sheet.size() < size) sheet += unit;
  return sheet + end_record();
}

}  // namespace keyswap::testing
