// make_example_worksheet OUTPUT: writes the small version-4 worksheet that
// keyswap bundles as its example: macro labels and ordinary labels with
// number records between them, ended by the end record. Regenerate with
//   build/release/tools/example_worksheet/make_example_worksheet examples/macros.wsf
// It is a tool of the source tree, built beside its sources in the build
// tree rather than in bin/ with the programs a user runs.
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

namespace {

constexpr std::string_view USAGE = "usage: make_example_worksheet OUTPUT\n";
constexpr std::string_view HELP =
    "Writes the worksheet keyswap bundles as its example (examples/macros.wsf) to OUTPUT.\n";

// The file name the arguments give, or empty after a usage line: the help
// asked for, or arguments that name no single file.
std::string_view output_name(int argc, char** argv, int& status) {
  std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fwrite(USAGE.data(), 1, USAGE.size(), stdout);
    std::fwrite(HELP.data(), 1, HELP.size(), stdout);
    status = std::fflush(stdout) == 0 ? 0 : 1;
    return {};
  }
  // "--" ends the options, for a file whose name starts with "-".
  const bool after_dashes = argc == 3 && first == "--";
  if (after_dashes) first = argv[2];
  const bool option = !after_dashes && first.size() > 1 && first.front() == '-';
  if ((argc != 2 && !after_dashes) || first.empty() || option) {
    std::fwrite(USAGE.data(), 1, USAGE.size(), stderr);
    status = 2;
    return {};
  }
  return first;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const std::string name(output_name(argc, argv, status));
  if (name.empty()) return status;
  const std::string bytes = keyswap::example_worksheet();
  std::FILE* out = std::fopen(name.c_str(), "wb");
  if (out == nullptr) {
    std::perror(name.c_str());
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(name.c_str());
    return 1;
  }
  return 0;
}
