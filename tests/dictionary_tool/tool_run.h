// The built keyswap-dict run in a temporary directory of its own.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace keyswap::testing {

// Views are shown in the reader's letters: the tests read them in UTF-8,
// with figures not grouped, whatever the locale they run in.
inline void read_as_utf8(CommandOptions& options) { options.environment["LC_ALL"] = "C.UTF-8"; }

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
    read_as_utf8(options);
    return run_command(KEYSWAP_DICT_TOOL, args, options);
  }
};

// The rows of the tab-separated table whose header line is `header`, or
// else the first whose header begins with its columns, as keyswap-dict
// --tsv writes its tables: each row's fields, up to the empty line that
// ends the table. Columns added after those a caller names leave its
// fields where they were.
inline std::vector<std::vector<std::string>> tsv_table(const std::string& out,
                                                       const std::string& header) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(out);
  const bool exact =
      out.starts_with(header + "\n") || out.find("\n" + header + "\n") != std::string::npos;
  std::string line;
  bool inside = false;
  while (std::getline(lines, line)) {
    if (!inside) {
      inside = line == header || (!exact && line.starts_with(header + "\t"));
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
