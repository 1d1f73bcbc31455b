// The backup an output that is replaced leaves behind, named as cp and mv
// name theirs: FILE~ (or FILE and another suffix), or FILE.~N~ numbered.
// A backup is the old file itself, kept under the new name by a hard link
// (or, where the file system takes no links, by renaming it), never a copy
// that could end halfway.
#pragma once

#include <string>
#include <string_view>

#include "platform/replaced_output.h"

namespace keyswap {

enum class BackupControl {
  none,      // no backup
  numbered,  // FILE.~N~, one more than the last
  existing,  // numbered where FILE.~1~ exists, otherwise simple
  simple,    // FILE and the suffix, replacing an older one
};

struct BackupRule {
  BackupControl control = BackupControl::none;
  std::string suffix = "~";
};

// Reads a control word, as cp takes it: none or off, numbered or t,
// existing or nil, simple or never, or an unambiguous start of one. False
// for anything else.
bool read_backup_control(std::string_view word, BackupControl& control);

// Whether a file name is one a backup under `rule` would have: it ends with
// the suffix, or with .~N~.
bool is_backup_name(const BackupRule& rule, std::string_view name);

// A backup made, so that it can be taken back when the output could not be
// put in place.
struct MadeBackup {
  std::string name;      // empty: there was no file to keep
  bool renamed = false;  // the file was moved, not linked
};

// Keeps the file `output` replaces under its backup name, just before the
// translation takes its place. Empty when kept (or there was none), or why
// not: a file that must keep its inode is overwritten in place, so no link
// to it can hold the old bytes.
std::string make_backup(const BackupRule& rule, const ReplacedOutput& output, MadeBackup& made);

// Puts a file moved by make_backup back where it was.
void undo_backup(const MadeBackup& made, const ReplacedOutput& output);

}  // namespace keyswap
