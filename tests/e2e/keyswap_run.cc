#include "e2e/keyswap_run.h"

#include "support/catalogue_bytes.h"
#include "support/files.h"

namespace keyswap::testing {

KeyswapRun::KeyswapRun() { write_file(dir.path("Keyswap.ri"), test_catalogue_bytes()); }

void KeyswapRun::file(const std::string& name, const std::string& bytes) const {
  write_file(dir.path(name), bytes);
}

std::string KeyswapRun::read(const std::string& name) const { return read_file(dir.path(name)); }

CommandResult KeyswapRun::run(const std::vector<std::string>& args) const {
  CommandOptions options;
  options.directory = dir.root;
  options.environment = environment;
  return run_command(KEYSWAP_BINARY, args, options);
}

std::map<std::string, std::string> KeyswapRun::files() const {
  std::map<std::string, std::string> all = snapshot_dir(dir.root);
  all.erase("Keyswap.ri");
  return all;
}

}  // namespace keyswap::testing
