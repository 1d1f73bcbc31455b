// keyswap-batch's seam for the tests: with KEYSWAP_TEST_RESAVE=NAME, the
// input NAME is saved anew just before the batch would replace it, as an
// editor saves a file: "rename" writes a new file and renames it over the
// input, "rewrite" writes new bytes of the same length into the file itself
// (KEYSWAP_TEST_RESAVE_BY).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "batch_tool/batch_seam.h"

namespace keyswap {

namespace {

void write_bytes(const std::string& name, const char* mode, const std::string& bytes) {
  std::FILE* file = std::fopen(name.c_str(), mode);
  if (file == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  if (std::fclose(file) != 0) std::abort();
}

}  // namespace

void before_replacing_input(const std::string& input) {
  const char* name = std::getenv("KEYSWAP_TEST_RESAVE");
  if (name == nullptr || input != name) return;
  const char* by = std::getenv("KEYSWAP_TEST_RESAVE_BY");
  if (by != nullptr && std::string(by) == "rewrite") {
    std::FILE* file = std::fopen(input.c_str(), "rb");
    if (file == nullptr) std::abort();
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(file);
    bytes.back() = bytes.back() == 'x' ? 'y' : 'x';
    write_bytes(input, "r+b", bytes);
    return;
  }
  write_bytes(input + ".saved", "wb", "saved anew\r\n");
  if (std::rename((input + ".saved").c_str(), input.c_str()) != 0) std::abort();
}

}  // namespace keyswap
