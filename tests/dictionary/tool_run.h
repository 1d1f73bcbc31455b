// The built keyswap-dict run in a temporary directory of its own.
#pragma once

#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace keyswap::testing {

struct DictToolRun {
  TempDir dir;

  std::string path(const std::string& name) const { return dir.path(name); }
  void file(const std::string& name, const std::string& bytes) const {
    write_file(path(name), bytes);
  }
  std::string read(const std::string& name) const { return read_file(path(name)); }
  CommandResult dict(const std::vector<std::string>& args) const {
    CommandOptions options;
    options.directory = dir.root;
    return run_command(KEYSWAP_DICT_TOOL, args, options);
  }
};

}  // namespace keyswap::testing
