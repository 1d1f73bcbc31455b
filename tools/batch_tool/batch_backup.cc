/*
 * Keeps the file an output is about to replace under a second name, by hard link where the file
 * system allows it and by rename otherwise. A control word is first turned into a rule;
 * make_backup then picks numbered or simple naming and records in MadeBackup what was done.
 * undo_backup needs that record to put a renamed file back. Between the helpers errno carries the
 * reason for a failure, and EEXIST among them means the name is taken.
 */
#include "batch_tool/batch_backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "fatal/diagnostic.h"

namespace keyswap {

namespace {

struct ControlWord {
  std::string_view word;
  BackupControl control;
};

constexpr std::array<ControlWord, 8> CONTROL_WORDS{{{"none", BackupControl::none},
                                                    {"off", BackupControl::none},
                                                    {"numbered", BackupControl::numbered},
                                                    {"t", BackupControl::numbered},
                                                    {"existing", BackupControl::existing},
                                                    {"nil", BackupControl::existing},
                                                    {"simple", BackupControl::simple},
                                                    {"never", BackupControl::simple}}};

// lstat does not follow links, so a dangling symbolic link still counts as a name in use.
bool exists(const std::string& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}

std::string numbered_name(const std::string& target, unsigned number) {
  return target + ".~" + std::to_string(number) + "~";
}

// Whether the file system refuses hard links here, so that a rename is
// the way to keep the file.
bool links_refused(int error) {
  return error == EPERM || error == EMLINK || error == ENOTSUP || error == ENOSYS || error == EXDEV;
}

// Keeps `target` as `name`, which must not exist yet; EEXIST when it does.
bool keep_as(const std::string& target, const std::string& name, MadeBackup& made) {
  if (::link(target.c_str(), name.c_str()) == 0) {
    made.name = name;
    return true;
  }
  if (!links_refused(errno)) return false;
  // link fails by itself on a taken name, but rename would silently replace that file, so the name
  // is checked first.
  if (exists(name)) {
    errno = EEXIST;
    return false;
  }
  if (std::rename(target.c_str(), name.c_str()) != 0) return false;
  made.name = name;
  made.renamed = true;
  return true;
}

bool keep_numbered(const std::string& target, MadeBackup& made) {
  // Takes the lowest free number: with .~1~ and .~3~ present the file becomes .~2~. The loop ends
  // if the number wraps round to 0.
  for (unsigned number = 1; number != 0; ++number) {
    if (keep_as(target, numbered_name(target, number), made)) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// A simple backup takes the place of an older one.
bool keep_simple(const std::string& target, const std::string& suffix, MadeBackup& made) {
  const std::string name = target + suffix;
  if (keep_as(target, name, made)) return true;
  if (errno != EEXIST) return false;
  if (::unlink(name.c_str()) != 0) return false;
  return keep_as(target, name, made);
}

}  // namespace

bool read_backup_control(std::string_view word, BackupControl& control) {
  const ControlWord* found = nullptr;
  for (const ControlWord& entry : CONTROL_WORDS) {
    if (entry.word == word) {
      control = entry.control;
      return true;
    }
    // An unambiguous beginning is enough: "nu" gives numbered, while "n" fits both none and
    // numbered and is refused. On failure control is left as it was.
    if (word.empty() || !entry.word.starts_with(word)) continue;
    if (found != nullptr && found->control != entry.control) return false;
    found = &entry;
  }
  if (found == nullptr) return false;
  control = found->control;
  return true;
}

// For "a.~12~" the last tilde is dropped, two digits are counted and "a.~" remains, so it matches;
// "a.~~" has no digits and matches only through the suffix.
bool is_backup_name(const BackupRule& rule, std::string_view name) {
  if (!rule.suffix.empty() && name.ends_with(rule.suffix)) return true;
  if (!name.ends_with('~')) return false;
  name.remove_suffix(1);
  std::size_t digits = 0;
  while (digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
         name[name.size() - 1 - digits] <= '9') {
    ++digits;
  }
  return digits > 0 && name.substr(0, name.size() - digits).ends_with(".~");
}

// An empty result means the backup was kept or none was called for; other text is the reason it
// could not be made.
std::string make_backup(const BackupRule& rule, const ReplacedOutput& output, MadeBackup& made) {
  made = MadeBackup{};
  if (rule.control == BackupControl::none || !exists(output.target)) return "";
  // A hard link shares the file's contents, so writing in place would change the backup too.
  if (output.destination || output.temp_name.empty()) {
    return "it is overwritten where it stands, so no link can keep its bytes" +
           (output.in_place_reason.empty() ? std::string() : " (" + output.in_place_reason + ")");
  }
  BackupControl control = rule.control;
  if (control == BackupControl::existing) {
    control =
        exists(numbered_name(output.target, 1)) ? BackupControl::numbered : BackupControl::simple;
  }
  const bool kept = control == BackupControl::numbered
                        ? keep_numbered(output.target, made)
                        : keep_simple(output.target, rule.suffix, made);
  if (kept) return "";
  return system_reason(errno);
}

void undo_backup(const MadeBackup& made, const ReplacedOutput& output) {
  // After a link the target never left its name, so only a rename has to be reversed.
  if (made.renamed) std::rename(made.name.c_str(), output.target.c_str());
}

}  // namespace keyswap
