// Runs the built command in a directory of its own, with the test catalogue
// beside it, and shows everything it leaves behind.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace keyswap::testing {

// The test catalogue's texts as the command writes them.
inline const std::string BANNER = "BANNER";
inline const std::string NO_INPUT = "\nNO-INPUT";
inline const std::string NO_FILE = "\nNO-FILE";
inline const std::string BAD_ARGS = "\nBAD-ARGS";
inline const std::string UNSUPPORTED = "\nUNSUPPORTED";

struct KeyswapRun {
  TempDir dir;
  std::map<std::string, std::string> environment = {{"PATH", UNSET}};

  KeyswapRun();  // writes the test catalogue as Keyswap.ri

  // Writes `bytes` to `name` in the run's directory.
  void file(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;

  CommandResult run(const std::vector<std::string>& args) const;

  // The same with further options (standard output to a file, a file-size
  // limit); the directory and the environment are the run's own.
  CommandResult run(const std::vector<std::string>& args, CommandOptions options) const;

  // Starts the command and returns at once, for tests that act while it runs.
  StartedCommand start(const std::vector<std::string>& args, CommandOptions options = {}) const;

  // Every file in the directory other than the catalogue.
  std::map<std::string, std::string> files() const;
};

}  // namespace keyswap::testing
