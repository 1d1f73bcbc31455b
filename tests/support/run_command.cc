/*
 * Runs a program as a child process for the tests and collects its exit status, signal and output.
 * Starting a command forks, and the child applies the requested options before it becomes the
 * program. The StartedCommand carries the pid, the two output files and the wait status from the
 * start, through optional polling, to the finish, which reads the output and releases what the
 * start created. Every started command has to be finished once, since that closes its files.
 */
#include "support/run_command.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace keyswap::testing {

namespace {

std::string drain(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

// In the child: everything the options ask for, then the program itself.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args,
                             const CommandOptions& options, int out_fd, int err_fd) {
  if (options.stdout_file.empty()) {
    ::dup2(out_fd, STDOUT_FILENO);
  } else {
    // Opened before the chdir below, so a relative name counts from the parent's directory. The
    // captured output then stays empty.
    int file = ::open(options.stdout_file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (file < 0) ::_exit(127);
    ::dup2(file, STDOUT_FILENO);
  }
  ::dup2(err_fd, STDERR_FILENO);
  // A program that reads its input sees the end at once instead of waiting on the parent's
  // terminal.
  int null_in = ::open("/dev/null", O_RDONLY);
  if (null_in >= 0) ::dup2(null_in, STDIN_FILENO);
  if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(127);
  // A negative value means no limit. The limit also covers the output files: writing past it
  // raises SIGXFSZ, which by default ends the child.
  if (options.file_size_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                       static_cast<rlim_t>(options.file_size_limit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
  }
  if (options.address_space_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(options.address_space_limit),
                       static_cast<rlim_t>(options.address_space_limit)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
  }
  if (options.user >= 0) {
    const auto id = static_cast<uid_t>(options.user);
    // The user id goes last: once it is given up, the process may no longer change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) ::_exit(127);
  }
  // These entries change the inherited environment; variables not named here pass through as they
  // are.
  for (const auto& [name, value] : options.environment) {
    if (value == UNSET) {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  // execv finds the end of the arguments by this null pointer.
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// A copy of `program` that every user may start, in a new folder below the
// temporary folder that every user may enter; the copy's path.
std::string copy_for_any_user(const std::string& program, std::string& folder) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "keyswap-program-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in place, so `pattern` is the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder = pattern;
  const std::string copy = folder + "/" + std::filesystem::path(program).filename().string();
  std::filesystem::copy_file(program, copy);
  // mkdtemp makes the folder accessible to its owner alone, so another user could not reach the
  // copy without this.
  if (::chmod(folder.c_str(), 0755) != 0 || ::chmod(copy.c_str(), 0755) != 0) {
    throw std::runtime_error("chmod failed");
  }
  return copy;
}

}  // namespace

StartedCommand start_command(const std::string& program, const std::vector<std::string>& args,
                             const CommandOptions& options) {
  // Output goes to temporary files rather than pipes, so a chatty child can
  // never block on a full pipe while the parent waits for it.
  StartedCommand command;
  command.out = std::tmpfile();
  command.err = std::tmpfile();
  if (command.out == nullptr || command.err == nullptr) throw std::runtime_error("tmpfile failed");
  const std::string started =
      options.user >= 0 ? copy_for_any_user(program, command.copy_folder) : program;
  std::fflush(nullptr);  // nothing buffered in the parent is written twice
  command.pid = ::fork();
  if (command.pid < 0) throw std::runtime_error("fork failed");
  if (command.pid == 0) {
    exec_child(started, args, options, ::fileno(command.out), ::fileno(command.err));
  }
  return command;
}

// Polls once per round with a sleep of 1 ms between: a limit of 2 gives three polls and two
// sleeps, and 0 a single poll. The real wait can be longer, as sleeps may overrun.
bool ends_within(StartedCommand& command, int milliseconds) {
  for (int waited = 0; !command.exited; ++waited) {
    if (::waitpid(command.pid, &command.wait_status, WNOHANG) == command.pid) {
      // A reaped child cannot be waited for again, so this flag makes later calls use the stored
      // status.
      command.exited = true;
    } else if (waited >= milliseconds) {
      return false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return true;
}

CommandResult finish_command(StartedCommand& command) {
  if (!command.exited) {
    ::waitpid(command.pid, &command.wait_status, 0);
    command.exited = true;
  }
  CommandResult result;
  if (WIFEXITED(command.wait_status)) result.status = WEXITSTATUS(command.wait_status);
  if (WIFSIGNALED(command.wait_status)) result.signal = WTERMSIG(command.wait_status);
  // Parent and child share one file offset, which the child's writes moved to the end; reading has
  // to start from the front again.
  std::rewind(command.out);
  std::rewind(command.err);
  result.out = drain(::fileno(command.out));
  result.err = drain(::fileno(command.err));
  std::fclose(command.out);
  std::fclose(command.err);
  command.out = nullptr;
  command.err = nullptr;
  if (!command.copy_folder.empty()) {
    // With an error code, a failed removal does not throw and the result still reaches the caller.
    std::error_code ignored;
    std::filesystem::remove_all(command.copy_folder, ignored);
    command.copy_folder.clear();
  }
  return result;
}

CommandResult run_command(const std::string& program, const std::vector<std::string>& args,
                          const CommandOptions& options) {
  StartedCommand command = start_command(program, args, options);
  return finish_command(command);
}

}  // namespace keyswap::testing
