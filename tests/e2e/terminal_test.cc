// Standard output on a terminal: a fatal error text gets a line of its own
// and the last line ends with a line end; written to a file, the same runs
// keep exactly their bytes.
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

struct TerminalResult {
  int status = -1;
  std::string out;  // what the terminal received, line ends untranslated
};

// Runs the command in `run`'s directory with standard output (and standard
// error) on a pseudo-terminal in raw mode, so that the bytes arrive as the
// command wrote them.
TerminalResult run_on_terminal(const KeyswapRun& run, const std::vector<std::string>& args) {
  termios raw{};
  ::cfmakeraw(&raw);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, &raw, nullptr);
  if (pid < 0) ADD_FAILURE() << "forkpty failed";
  if (pid == 0) {
    if (::chdir(run.dir.root.c_str()) != 0) ::_exit(127);
    ::unsetenv("PATH");
    std::vector<char*> argv = {const_cast<char*>(KEYSWAP_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(KEYSWAP_BINARY, argv.data());
    ::_exit(127);
  }
  TerminalResult result;
  char chunk[4096];
  for (;;) {
    ssize_t got = ::read(master, chunk, sizeof chunk);
    if (got > 0) {
      result.out.append(chunk, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the command has closed the terminal
    }
  }
  ::close(master);
  int wait_status = 0;
  ::waitpid(pid, &wait_status, 0);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  return result;
}

TEST(Terminal, EveryRunEndsItsLastLineAndFatalTextsStartOnTheirOwn) {
  const std::string usage = "\nKEYSWAP <in file> <out file> <from dict> <to dict>";
  const std::string not_a_worksheet = "hello, this is a text file\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string file_out;      // standard output written to a file
    std::string terminal_out;  // the same run on a terminal
    int status;
  };
  const std::vector<Case> cases = {
      {{}, BANNER + usage, BANNER + usage + "\n", 0},
      {{"a", "b"},
       BANNER + BAD_ARGS,
       BANNER + BAD_ARGS +
           "\nkeyswap: 2 arguments; keyswap takes 4, 1 or none (see keyswap --help)\n",
       1},
      // The terminal shows standard error too: the diagnostic line follows
      // the message it explains.
      {{"-absent", "o", "f", "t"},
       BANNER + NO_INPUT,
       BANNER + NO_INPUT +
           "\nkeyswap: cannot open input text 'absent': No such file or directory\n",
       1},
      {{"letter.txt"},
       BANNER + "File Read Error\n",
       BANNER + "\nFile Read Error\nkeyswap: cannot read worksheet 'letter.txt': record at byte 0 "
                "runs past the end of "
                "the file; not a worksheet? text files are translated with keyswap "
                "-letter.txt ...\n",
       1},
      {{"sheet.wsf"}, BANNER, BANNER + "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    KeyswapRun run;
    run.file("letter.txt", not_a_worksheet);
    run.file("sheet.wsf", version_record(VERSION_4) + label_record(LABEL_V4, "x") + end_record());
    CommandResult to_file = run.run(c.args);
    EXPECT_EQ(to_file.out, c.file_out);
    EXPECT_EQ(to_file.status, c.status);
    TerminalResult on_terminal = run_on_terminal(run, c.args);
    EXPECT_EQ(on_terminal.out, c.terminal_out);
    EXPECT_EQ(on_terminal.status, c.status);
  }
}

}  // namespace
}  // namespace keyswap::testing
