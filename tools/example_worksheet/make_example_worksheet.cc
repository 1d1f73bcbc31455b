// make_example_worksheet OUTPUT: writes the small version-4 worksheet that
// keyswap bundles as its example: macro labels and ordinary labels with
// number records between them, ended by the end record. Regenerate with
//   make_example_worksheet examples/macros.wsf
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "worksheet/record_format.h"

namespace keyswap {
namespace {

void put_record(std::string& out, std::uint16_t type, std::string_view body) {
  append_record_header(out, type, static_cast<std::uint16_t>(body.size()));
  out += body;
}

// A label record: five leading bytes, which keyswap carries over unchanged
// (here a marker byte and two counters, so that no two labels start alike),
// then the text and its NUL.
void put_label(std::string& out, std::uint16_t column, std::uint16_t row, std::string_view text) {
  std::string body;
  append_cell_start(body, 0xFF, column, row);
  body += text;
  body += '\0';
  put_record(out, LABEL_RECORD_TYPE_V4, body);
}

// A record of another type with a 13-byte body: opaque bytes that keyswap
// copies without looking at them.
void put_number(std::string& out, std::uint16_t column, std::uint16_t row, unsigned char seed) {
  std::string body;
  append_cell_start(body, 0x02, column, row);
  for (int i = 0; i < 8; ++i) body += static_cast<char>(seed + i * 17);
  put_record(out, NUMBER_RECORD_TYPE, body);
}

std::string example_worksheet() {
  std::string out;
  std::string version;
  append_u16(version, 0x0404);
  put_record(out, VERSION_RECORD_TYPE, version);
  put_label(out, 0, 0, "'Quarterly report");
  put_label(out, 0, 1, "'Andr\xE9 Dupont");  // 0xE9: e acute in the worksheet set
  put_label(out, 0, 3, "'Name");
  put_label(out, 1, 3, "'Subtotal");
  put_number(out, 1, 4, 0x40);
  put_number(out, 1, 5, 0x41);
  put_label(out, 0, 6, "'Total");
  put_number(out, 1, 6, 0x42);
  put_label(out, 3, 0, "'{copy A1..B5}{let C1,3}");
  put_label(out, 3, 1, "'{goto}B7~");
  put_label(out, 3, 2, "'{goto} C9~{blank D1}");
  put_label(out, 3, 3, "'{if A1>0}{branch \\x}");
  put_label(out, 3, 4, "'{getlabel \"Name?\",E1}{return}");
  put_label(out, 3, 5, "'{quit}");
  put_number(out, 4, 1, 0x43);
  put_record(out, END_RECORD_TYPE, "");
  return out;
}

}  // namespace
}  // namespace keyswap

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_example_worksheet OUTPUT\n", stderr);
    return 2;
  }
  const std::string bytes = keyswap::example_worksheet();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
