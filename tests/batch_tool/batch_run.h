// Runs the built keyswap-batch in a directory of its own, beside the built
// keyswap that gives each file's expected bytes, with generated worksheets
// and text files to translate.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace keyswap::testing {

using Files = std::map<std::string, std::string>;

// A dictionary whose keywords begin with letters and with punctuation.
inline const std::string FROM_DIC = "copy\r\nlet\r\n{copy}\r\n@sum\r\nrange\r\n#name\r\n";
inline const std::string TO_DIC = "kopieren\r\nlass\r\n{kopie}\r\n@summe\r\nbereich\r\n#n\r\n";

struct BatchRun {
  TempDir dir;
  BatchRun();  // writes the dictionaries en.dic and de.dic and the catalogue

  void file(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;

  // keyswap-batch with `args`, in the run's directory.
  CommandResult batch(const std::vector<std::string>& args, CommandOptions options = {}) const;
  StartedCommand start_batch(const std::vector<std::string>& args,
                             CommandOptions options = {}) const;

  // What keyswap writes for the input `name` (a text file when `text`).
  std::string keyswap_output(const std::string& name, bool text = false) const;

  // Every regular file below `folder` of the run's directory.
  Files files_below(const std::string& folder) const;
};

// A worksheet of about `labels` labels, of the version of `version_word`,
// with records of other types between them; labels are drawn from `seed`
// and mix keywords, other words and bytes outside ASCII.
std::string generated_worksheet(std::uint16_t version_word, std::size_t labels, std::uint32_t seed);

// Lines of words drawn from `seed`, keywords among them.
std::string generated_text(std::size_t lines, std::uint32_t seed);

}  // namespace keyswap::testing
