// A run that does not complete leaves every file as it was: whether it is
// refused, fails to read or write, or is ended by a signal, a pre-filled
// output keeps its bytes and its permissions and no temporary file is left
// in its folder. Runs that write one output at the same time leave exactly
// one run's whole result.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

const std::string FROM = "{copy\r\n{let\r\n";
const std::string TO = "{kopieren\r\n{lass\r\n";
const std::string PRECIOUS = "precious, not to be lost\n";
// What an earlier translation left: it starts as every worksheet does, so a
// worksheet run may replace it.
const std::string PRECIOUS_SHEET = std::string(2, '\0') + PRECIOUS;
const std::string READ_ERROR = BANNER + "File Read Error\n";
const std::string WRITE_ERROR = BANNER + "File write Error\n";
constexpr mode_t PRECIOUS_MODE = 0640;

const std::string SMALL_SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1..B5}") + end_record();

bool under_wrapper() {
  const char* wrapper = std::getenv("KEYSWAP_TEST_WRAPPER");
  return wrapper != nullptr && *wrapper != '\0';
}

mode_t mode_of(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The outputs every case may be writing, filled with bytes that must survive.
void add_precious_outputs(const KeyswapRun& run) {
  for (const char* name : {"out.wsf", "out.txt", "cut.lst", "big.lst", "long.lst"}) {
    run.file(name, std::string(name).ends_with(".wsf") ? PRECIOUS_SHEET : PRECIOUS);
    ::chmod(run.dir.path(name).c_str(), PRECIOUS_MODE);
  }
}

struct FailingCase {
  std::string what;
  std::vector<std::string> args;
  std::string out;       // standard output, exactly
  std::string err;       // standard error, exactly, where not empty
  long long size_limit;  // RLIMIT_FSIZE for the run; -1: none
};

TEST(FailedRun, LeavesEveryFileAsItWas) {
  const std::string cut = SMALL_SHEET.substr(0, SMALL_SHEET.size() - 2);
  // Past any stream buffer, so that the file-size limit is met mid-run.
  const std::string big = large_worksheet(1 << 20);
  const std::string long_label = version_record(VERSION_4) +
                                 label_record(LABEL_V4,
                                              [] {
                                                std::string text;
                                                while (text.size() < 60000) text += "{copy} ";
                                                return text;
                                              }()) +
                                 end_record();
  const std::vector<FailingCase> cases = {
      {"missing from dictionary",
       {"small.wsf", "out.wsf", "absent.dic", "de.dic"},
       BANNER + NO_FILE,
       "keyswap: cannot open from dictionary 'absent.dic': No such file or directory\n",
       -1},
      {"missing to dictionary",
       {"-in.txt", "out.txt", "en.dic", "absent.dic"},
       BANNER + NO_FILE,
       "keyswap: cannot open to dictionary 'absent.dic': No such file or directory\n",
       -1},
      {"dictionary that cannot be opened",
       {"small.wsf", "out.wsf", "en.dic", "small.wsf/de.dic"},
       BANNER + NO_FILE,
       "keyswap: cannot open to dictionary 'small.wsf/de.dic': Not a directory\n",
       -1},
      {"directory as dictionary",
       {"small.wsf", "out.wsf", "en.dic", "subdir"},
       BANNER + NO_FILE,
       "keyswap: cannot open to dictionary 'subdir': is a directory\n",
       -1},
      {"worksheet as dictionary",
       {"small.wsf", "out.wsf", "small.wsf", "de.dic"},
       BANNER + NO_FILE,
       "keyswap: small.wsf: looks like a worksheet, not a dictionary\n",
       -1},
      {"truncated worksheet", {"cut.wsf", "out.wsf", "en.dic", "de.dic"}, READ_ERROR, "", -1},
      {"truncated worksheet, listed", {"cut.wsf"}, READ_ERROR, "", -1},
      {"text file given as a worksheet",
       {"letter.txt", "out.wsf", "en.dic", "de.dic"},
       READ_ERROR,
       "",
       -1},
      {"label too long",
       {"long.wsf", "out.wsf", "en.dic", "de.dic"},
       BANNER + "Label too long\n",
       "keyswap: a translated label would be longer than a record can be (65535 bytes)\n",
       -1},
      {"file-size limit, worksheet",
       {"big.wsf", "out.wsf", "en.dic", "de.dic"},
       WRITE_ERROR,
       "keyswap: cannot write output 'out.wsf': File too large\n",
       64 << 10},
      {"file-size limit, listing",
       {"big.wsf"},
       WRITE_ERROR,
       "keyswap: cannot write listing 'big.lst': File too large\n",
       64 << 10},
      {"file-size limit, text",
       {"-big.wsf", "out.txt", "en.dic", "de.dic"},
       WRITE_ERROR,
       "keyswap: cannot write output 'out.txt': File too large\n",
       64 << 10},
  };
  for (const FailingCase& c : cases) {
    KeyswapRun run;
    run.file("en.dic", FROM);
    run.file("de.dic", TO);
    run.file("in.txt", "{copy}\n");
    run.file("small.wsf", SMALL_SHEET);
    run.file("cut.wsf", cut);
    run.file("big.wsf", big);
    run.file("long.wsf", long_label);
    run.file("letter.txt", "Dear reader,\r\nplease {copy} this letter.\r\n");
    ASSERT_EQ(::mkdir(run.dir.path("subdir").c_str(), 0755), 0);
    add_precious_outputs(run);
    const auto before = run.files();
    CommandOptions options;
    options.file_size_limit = c.size_limit;
    const CommandResult result = run.run(c.args, options);
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.signal, 0) << c.what;
    if (!c.err.empty()) {
      EXPECT_EQ(result.err, c.err) << c.what;
    }
    // Every file byte for byte, and no temporary file beside them.
    EXPECT_EQ(run.files(), before) << c.what;
    EXPECT_EQ(mode_of(run.dir.path("out.wsf")), PRECIOUS_MODE) << c.what;
  }
}

TEST(FailedRun, UnreadableDictionaryLeavesTheOutputAsItWas) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "the superuser reads every file: run the tests as another user to check this";
  KeyswapRun run;
  run.file("en.dic", FROM);
  run.file("locked.dic", TO);
  ::chmod(run.dir.path("locked.dic").c_str(), 0);
  run.file("small.wsf", SMALL_SHEET);
  add_precious_outputs(run);
  const auto names = entry_names(run.dir.root);
  const CommandResult result = run.run({"small.wsf", "out.wsf", "en.dic", "locked.dic"});
  EXPECT_EQ(result.out, BANNER + NO_FILE);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "keyswap: cannot open to dictionary 'locked.dic': Permission denied\n");
  EXPECT_EQ(run.read("out.wsf"), PRECIOUS_SHEET);
  EXPECT_EQ(entry_names(run.dir.root), names);
}

TEST(FailedRun, AnOutputOfAnotherOwnerSurvivesAndKeepsItsOwner) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only the superuser can give a file to another owner: run the tests as root "
                    "to check this";
  constexpr uid_t OTHER = 65534;
  KeyswapRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  run.file("small.wsf", SMALL_SHEET);
  run.file("cut.wsf", SMALL_SHEET.substr(0, SMALL_SHEET.size() - 2));
  add_precious_outputs(run);
  const std::string out = run.dir.path("out.wsf");
  ASSERT_EQ(::chown(out.c_str(), OTHER, OTHER), 0);
  const auto before = run.files();
  EXPECT_EQ(run.run({"cut.wsf", "out.wsf", "en.dic", "de.dic"}).status, 1);
  EXPECT_EQ(run.files(), before);

  EXPECT_EQ(run.run({"small.wsf", "out.wsf", "en.dic", "de.dic"}).status, 0);
  EXPECT_EQ(run.read("out.wsf"),
            version_record(VERSION_4) + label_record(LABEL_V4, "{kopieren A1..B5}") + end_record());
  struct stat status {};
  ASSERT_EQ(::stat(out.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, OTHER);
  EXPECT_EQ(status.st_gid, OTHER);
  EXPECT_EQ(status.st_mode & 07777, PRECIOUS_MODE);
}

// True once a temporary output exists in `dir` (waits up to ten seconds).
bool temp_file_appears(const std::string& dir) {
  for (int waited = 0; waited < 10000; ++waited) {
    for (const std::string& name : entry_names(dir)) {
      if (name.rfind(".keyswap-", 0) == 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(InterruptedRun, SignalMidRunLeavesTheOldOutput) {
  if (under_wrapper())
    GTEST_SKIP() << "too slow under a memory checker: run the tests without "
                    "KEYSWAP_TEST_WRAPPER to check this";
  // No core file from the signals whose default action leaves one.
  const rlimit no_core{0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
  // Large enough that the walk is still going when the signal comes.
  const std::string big = large_worksheet(std::size_t{96} << 20);
  struct Run {
    std::vector<std::string> args;
    std::string output;
  };
  const std::vector<Run> runs = {{{"big.wsf", "out.wsf", "en.dic", "de.dic"}, "out.wsf"},
                                 {{"big.wsf"}, "big.lst"}};
  KeyswapRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  run.file("big.wsf", big);
  // Every signal whose default action ends the process.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2,
                            SIGPIPE, SIGVTALRM, SIGPROF}) {
    for (const Run& r : runs) {
      add_precious_outputs(run);
      const auto names = entry_names(run.dir.root);
      StartedCommand command = run.start(r.args);
      const bool started = temp_file_appears(run.dir.root);
      ::kill(command.pid, signal_number);
      const CommandResult result = finish_command(command);
      ASSERT_TRUE(started) << r.output;
      EXPECT_EQ(result.signal, signal_number) << r.output;
      EXPECT_EQ(run.read(r.output), r.output.ends_with(".wsf") ? PRECIOUS_SHEET : PRECIOUS)
          << r.output << " signal " << signal_number;
      EXPECT_EQ(mode_of(run.dir.path(r.output)), PRECIOUS_MODE) << r.output;
      EXPECT_EQ(entry_names(run.dir.root), names) << r.output << " signal " << signal_number;
    }
  }
}

TEST(InterruptedRun, ASignalIgnoredAtStartStaysIgnored) {
  if (under_wrapper())
    GTEST_SKIP() << "signals reach the memory checker first: run the tests without "
                    "KEYSWAP_TEST_WRAPPER to check this";
  KeyswapRun run;
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
  run.file("big.wsf", large_worksheet(std::size_t{32} << 20));
  // The shell starts keyswap with SIGQUIT ignored, as nohup does SIGHUP.
  CommandOptions options;
  options.directory = run.dir.root;
  options.environment = {{"PATH", "/usr/bin:/bin"}};
  StartedCommand command =
      start_command("/bin/sh",
                    {"-c", std::string("trap '' QUIT; exec '") + KEYSWAP_BINARY +
                               "' big.wsf out.wsf en.dic de.dic"},
                    options);
  const bool started = temp_file_appears(run.dir.root);
  ::kill(command.pid, SIGQUIT);
  const CommandResult result = finish_command(command);
  ASSERT_TRUE(started);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, BANNER);
  EXPECT_TRUE(file_exists(run.dir.path("out.wsf")));
}

TEST(InterruptedRun, SignalWhileTheTextInputWaitsLeavesTheOldOutput) {
  if (under_wrapper())
    GTEST_SKIP() << "signals reach the memory checker first: run the tests without "
                    "KEYSWAP_TEST_WRAPPER to check this";
  // The text input is a pipe that the test keeps open: the run is sure to
  // be in the middle of its work when the signal comes.
  for (int signal_number : {SIGINT, SIGTERM}) {
    KeyswapRun run;
    run.file("en.dic", FROM);
    run.file("de.dic", TO);
    add_precious_outputs(run);
    ASSERT_EQ(::mkfifo(run.dir.path("in.pipe").c_str(), 0600), 0);
    const auto names = entry_names(run.dir.root);
    StartedCommand command = run.start({"-in.pipe", "out.txt", "en.dic", "de.dic"});
    int writer = -1;
    for (int waited = 0; writer < 0 && waited < 10000; ++waited) {
      writer = ::open(run.dir.path("in.pipe").c_str(), O_WRONLY | O_NONBLOCK);
      if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(writer, 0);
    const std::string text(1 << 16, 'w');
    EXPECT_GT(::write(writer, text.data(), text.size()), 0);
    const bool started = temp_file_appears(run.dir.root);
    ::kill(command.pid, signal_number);
    const CommandResult result = finish_command(command);
    ::close(writer);
    ASSERT_TRUE(started);
    EXPECT_EQ(result.signal, signal_number);
    EXPECT_EQ(run.read("out.txt"), PRECIOUS);
    EXPECT_EQ(entry_names(run.dir.root), names);
  }
}

TEST(ConcurrentRuns, OneOutputHoldsExactlyOneRunsResult) {
  constexpr int RUNS = 8;
  const std::string sheet = large_worksheet(under_wrapper() ? 1 << 18 : 32 << 20);
  KeyswapRun run;
  run.file("en.dic", FROM);
  run.file("sheet.wsf", sheet);
  // Each run has a replacement of its own length, so every result differs;
  // the later a run starts the shorter its result, so that a late run
  // writing over an early one cannot pass for one whole result. Their
  // results alone, each into a file of its own, are made side by side.
  std::vector<StartedCommand> alone;
  for (int i = 0; i < RUNS; ++i) {
    const std::string to = "de" + std::to_string(i) + ".dic";
    run.file(to,
             "{kopieren" + std::string(static_cast<std::size_t>(RUNS - i), '!') + "\r\n{lass\r\n");
    alone.push_back(run.start({"sheet.wsf", "alone" + std::to_string(i) + ".wsf", "en.dic", to}));
  }
  std::set<std::string> results;
  for (int i = 0; i < RUNS; ++i) {
    ASSERT_EQ(finish_command(alone[static_cast<std::size_t>(i)]).status, 0);
    const std::string name = "alone" + std::to_string(i) + ".wsf";
    results.insert(run.read(name));
    ::unlink(run.dir.path(name).c_str());
  }
  ASSERT_EQ(results.size(), static_cast<std::size_t>(RUNS));
  run.file("shared.wsf", PRECIOUS_SHEET);
  const auto names = entry_names(run.dir.root);
  std::vector<StartedCommand> commands;
  for (int i = 0; i < RUNS; ++i) {
    commands.push_back(
        run.start({"sheet.wsf", "shared.wsf", "en.dic", "de" + std::to_string(i) + ".dic"}));
  }
  for (StartedCommand& command : commands) {
    const CommandResult result = finish_command(command);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, BANNER);
  }
  EXPECT_EQ(results.count(run.read("shared.wsf")), 1U);
  EXPECT_EQ(entry_names(run.dir.root), names);
}

}  // namespace
}  // namespace keyswap::testing
