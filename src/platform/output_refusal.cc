/*
 * Answers whether an output name may be written, with a reason text that is empty when nothing
 * stands against it. One check compares the name's file with the protected files, then with
 * standard output; the other sets an existing file's first two bytes against the kind of output.
 * They share no state, so neither needs the other to have run.
 */
#include "platform/output_refusal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "i18n/localized.h"
#include "platform/file.h"

namespace keyswap {

namespace {

bool is_protected_file(const char* out_name, const ProtectedFile& file) {
  // An open stream decides alone; the name is compared only without one.
  if (file.open != nullptr) return names_open_file(out_name, file.open);
  return file.name != nullptr && *file.name != '\0' && names_same_file(out_name, file.name);
}

enum class Existing { not_judged, worksheet, not_worksheet };

// What the existing regular file `name` holds, judged by its first two
// bytes; not judged when it is missing, empty, no regular file or unreadable.
Existing existing_kind(const char* name) {
  struct stat status {};
  if (::stat(name, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) {
    return Existing::not_judged;
  }
  // O_NONBLOCK keeps the open from waiting if the name has become a FIFO since the stat.
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Existing::not_judged;
  char first[2] = {1, 1};
  const ssize_t got = ::pread(fd, first, sizeof first, 0);
  ::close(fd);
  if (got < 0) return Existing::not_judged;
  // A file of one byte gives got == 1 and so counts as not_worksheet, even if that byte is NUL.
  const bool two_nuls = got == 2 && first[0] == '\0' && first[1] == '\0';
  return two_nuls ? Existing::worksheet : Existing::not_worksheet;
}

}  // namespace

std::string output_refusal(const char* out_name, std::span<const ProtectedFile> protected_files) {
  for (const ProtectedFile& file : protected_files) {
    if (is_protected_file(out_name, file)) return localized_format("is %s", {localized(file.role)});
  }
  if (names_standard_output(out_name)) return localized("is standard output");
  return {};
}

std::string existing_output_refusal(const char* out_name, OutputKind kind) {
  const Existing existing = existing_kind(out_name);
  // not_judged matches neither test, so such a file falls through to the empty result.
  if (kind == OutputKind::worksheet && existing == Existing::not_worksheet) {
    return localized("exists and is not a worksheet; not replaced");
  }
  if (kind == OutputKind::text && existing == Existing::worksheet) {
    return localized("exists and is a worksheet; not replaced");
  }
  return {};
}

}  // namespace keyswap
