// The built keyswap-dict run in a temporary directory of its own.
#pragma once

#include <sstream>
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

// The rows of the tab-separated table whose header line is or begins with
// `header`, as
// keyswap-dict --tsv writes its tables: each row's fields, up to the empty
// line that ends the table.
inline std::vector<std::vector<std::string>> tsv_table(const std::string& out,
                                                       const std::string& header) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (!inside) {
      // A table is found by its first columns: those added after them
      // leave the callers' fields where they were.
      inside = line == header || line.starts_with(header + "\t");
      continue;
    }
    if (line.empty()) break;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace keyswap::testing
