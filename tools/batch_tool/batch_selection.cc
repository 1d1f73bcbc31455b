#include "batch_tool/batch_selection.h"

#include <string>

namespace keyswap {

bool batch_takes_file(const BatchOptions& options, std::string_view below, bool in_folder) {
  // Backups of an earlier run with -i lie beside the files they keep; they
  // are not translated again in their turn.
  if (in_folder && options.mode == BatchMode::in_place &&
      options.backup.control != BackupControl::none) {
    const std::size_t slash = below.rfind('/');
    if (is_backup_name(options.backup,
                       slash == std::string_view::npos ? below : below.substr(slash + 1))) {
      return false;
    }
  }
  const std::string plain = plain_path(below);
  return file_selected(options.selection, plain) && in_shard(options.shard, plain);
}

bool batch_walks_folder(const BatchOptions& options, std::string_view below) {
  return folder_selected(options.selection, plain_path(below));
}

}  // namespace keyswap
