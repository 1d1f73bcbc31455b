#include "platform/output_refusal.h"

#include "platform/file.h"

namespace keyswap {

namespace {

bool is_protected_file(const char* out_name, const ProtectedFile& file) {
  if (file.open != nullptr) return names_open_file(out_name, file.open);
  return file.name != nullptr && *file.name != '\0' && names_same_file(out_name, file.name);
}

}  // namespace

std::string output_refusal(const char* out_name, std::span<const ProtectedFile> protected_files) {
  for (const ProtectedFile& file : protected_files) {
    if (is_protected_file(out_name, file)) return "is " + std::string(file.role);
  }
  if (names_standard_output(out_name)) return "is standard output";
  return {};
}

}  // namespace keyswap
