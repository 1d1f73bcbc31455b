// keyswap-batch while it runs: a stop signal ends it with the files done
// kept and none half written, and the progress line shows on a terminal
// only.
#include <csignal>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "batch_tool/batch_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

constexpr int FILES = 40;

std::vector<std::string> names_of(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("in/" + std::to_string(100 + i) + ".wsf");
  return names;
}

// A signal that ends a process stops the batch, which reports and then
// ends by the signal.
TEST(BatchSignal, AStopSignalKeepsTheFilesDoneAndRemovesThoseInProgress) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    BatchRun run;
    const std::string sheet = large_worksheet(std::size_t{4} << 20);
    for (const std::string& name : names_of(FILES)) run.file(name, sheet);
    const std::string translated = run.keyswap_output(names_of(1)[0]);
    StartedCommand batch = run.start_batch({"-o", "out", "-j", "3", "en.dic", "de.dic", "in"});
    // Stopped once the first file is in place.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!file_exists(run.dir.path("out/in/100.wsf")) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(::kill(batch.pid, signal_number), 0);
    const CommandResult result = finish_command(batch);
    EXPECT_EQ(result.signal, signal_number) << result.err;
    EXPECT_NE(result.err.find(" not done; "), std::string::npos) << result.err;
    // Every output there is complete; no temporary file is left.
    const Files outputs = run.files_below("out");
    EXPECT_GE(outputs.size(), 1u);
    EXPECT_LT(outputs.size(), static_cast<std::size_t>(FILES));
    for (const auto& [name, bytes] : outputs) {
      EXPECT_TRUE(bytes == translated) << name << " is not the whole translation";
    }
  }
}

// What standard error shows: on a pseudo-terminal, or through a pipe.
std::string batch_stderr(const BatchRun& run, const std::vector<std::string>& args,
                         bool on_terminal) {
  if (!on_terminal) return run.batch(args).err;
  termios raw{};
  ::cfmakeraw(&raw);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, &raw, nullptr);
  if (pid < 0) ADD_FAILURE() << "forkpty failed";
  if (pid == 0) {
    if (::chdir(run.dir.root.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv = {const_cast<char*>(KEYSWAP_BATCH_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(KEYSWAP_BATCH_BINARY, argv.data());
    ::_exit(127);
  }
  std::string shown;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(master, chunk, sizeof chunk);
    if (got > 0) {
      shown.append(chunk, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return shown;
}

TEST(BatchProgress, ShownOnATerminalOnlyUnlessAsked) {
  struct Case {
    std::vector<std::string> options;
    bool on_terminal;
    bool shown;
  };
  const std::vector<Case> cases = {
      {{}, true, true},
      {{}, false, false},
      {{"--progress=always"}, false, true},
      {{"--progress=never"}, true, false},
      {{"-q"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options) + (c.on_terminal ? " terminal" : " pipe"));
    BatchRun run;
    for (const std::string& name : names_of(3)) {
      run.file(name, generated_worksheet(VERSION_4, 30, 9));
    }
    std::vector<std::string> args = {"-n", "-j", "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"en.dic", "de.dic", "in"});
    const std::string shown = batch_stderr(run, args, c.on_terminal);
    // The line is drawn over itself, and cleared before the summary.
    EXPECT_EQ(shown.find("\rkeyswap-batch: 0/3 files") != std::string::npos, c.shown) << shown;
    EXPECT_EQ(shown.find("\r\033[K") != std::string::npos, c.shown) << shown;
  }
}

}  // namespace
}  // namespace keyswap::testing
