/*
 * Gives each run a directory of its own, seeded with a catalogue on construction, where the
 * helpers write, read and list files. Both forms of run go through start, which settles directory,
 * environment and wrapper, then collect the result with finish_command.
 */
#include "e2e/keyswap_run.h"

#include <cstdlib>
#include <sstream>

#include "support/catalogue_bytes.h"
#include "support/files.h"

namespace keyswap::testing {

KeyswapRun::KeyswapRun() { write_file(dir.path("Keyswap.ri"), test_catalogue_bytes()); }

void KeyswapRun::file(const std::string& name, const std::string& bytes) const {
  write_file(dir.path(name), bytes);
}

std::string KeyswapRun::read(const std::string& name) const { return read_file(dir.path(name)); }

CommandResult KeyswapRun::run(const std::vector<std::string>& args) const {
  return run(args, CommandOptions{});
}

CommandResult KeyswapRun::run(const std::vector<std::string>& args, CommandOptions options) const {
  StartedCommand command = start(args, std::move(options));
  return finish_command(command);
}

StartedCommand KeyswapRun::start(const std::vector<std::string>& args,
                                 CommandOptions options) const {
  // Replaces whatever the caller put in these two fields; the other options pass through.
  options.directory = dir.root;
  options.environment = environment;
  // KEYSWAP_TEST_WRAPPER runs every command under another program, such as
  // a memory checker: "valgrind --error-exitcode=99 -q".
  const char* wrapper = std::getenv("KEYSWAP_TEST_WRAPPER");
  if (wrapper == nullptr || *wrapper == '\0') return start_command(KEYSWAP_BINARY, args, options);
  std::vector<std::string> words;
  std::istringstream split(wrapper);
  // Splits at whitespace only, so quotes in the variable do not group words.
  for (std::string word; split >> word;) words.push_back(word);
  // With "valgrind -q" and the argument a.wsf, valgrind is started with -q, the binary's path,
  // a.wsf.
  std::vector<std::string> wrapped(words.begin() + 1, words.end());
  wrapped.push_back(KEYSWAP_BINARY);
  wrapped.insert(wrapped.end(), args.begin(), args.end());
  return start_command(words.front(), wrapped, options);
}

std::map<std::string, std::string> KeyswapRun::files() const {
  std::map<std::string, std::string> all = snapshot_dir(dir.root);
  // Dropped even if a test has rewritten it, so changes to the catalogue never show in
  // before-and-after comparisons.
  all.erase("Keyswap.ri");
  return all;
}

}  // namespace keyswap::testing
