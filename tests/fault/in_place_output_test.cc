// An output that must stay the same file (it has a second hard link, it
// belongs to another user, its folder takes no new file, or the folder's
// file system has no inode left) is written to a temporary file in TMPDIR
// and copied over the output once the run completes: a run that fails or is
// ended by a signal leaves it byte for byte as it was. And a run whose output
// is in place has completed: a signal that arrives while the output is put
// in place does not change how it ends.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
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
const std::string SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1..B5}") + end_record();
const std::string TRANSLATED =
    version_record(VERSION_4) + label_record(LABEL_V4, "{kopieren A1..B5}") + end_record();
// An earlier translation: a worksheet run may replace it.
const std::string PRECIOUS = std::string(2, '\0') + "an earlier translation, not to be lost\n";
constexpr int NOBODY = 65534;
constexpr mode_t PRECIOUS_MODE = 0640;

bool under_wrapper() {
  const char* wrapper = std::getenv("KEYSWAP_TEST_WRAPPER");
  return wrapper != nullptr && *wrapper != '\0';
}

struct stat status_of(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status;
}

enum class Situation { hard_link, read_only_folder, other_owner, no_inode };

// A run directory with an output that cannot be replaced and a folder of
// its own for TMPDIR.
struct InPlaceRun {
  KeyswapRun run;
  TempDir temp;
  CommandOptions options;
  std::string reason;  // why standard error says the output is written in place
  std::string skip;    // why the situation cannot be made here; empty: it can

  explicit InPlaceRun(Situation situation) {
    run.file("en.dic", FROM);
    run.file("de.dic", TO);
    run.file("sheet.wsf", SHEET);
    run.file("cut.wsf", SHEET.substr(0, SHEET.size() - 3));
    run.file("letter.txt", "Dear reader,\r\nplease {copy} this letter.\r\n");
    run.file("out.wsf", PRECIOUS);
    ::chmod(run.dir.path("out.wsf").c_str(), PRECIOUS_MODE);
    ::chmod(run.dir.root.c_str(), 0755);
    ::chmod(temp.root.c_str(), 0777);
    options.directory = run.dir.root;
    options.environment = run.environment;
    options.environment["TMPDIR"] = temp.root;
    const bool superuser = ::geteuid() == 0;
    switch (situation) {
      case Situation::hard_link:
        EXPECT_EQ(::link(run.dir.path("out.wsf").c_str(), run.dir.path("other.wsf").c_str()), 0);
        reason = "it has more than one hard link";
        break;
      case Situation::read_only_folder:
        // The output is the user's own; only the folder refuses new files.
        if (superuser) {
          options.user = NOBODY;
          EXPECT_EQ(::chown(run.dir.path("out.wsf").c_str(), NOBODY, NOBODY), 0);
        }
        ::chmod(run.dir.root.c_str(), 0555);
        reason = "its folder takes no new file (Permission denied)";
        break;
      case Situation::other_owner:
        if (!superuser) skip = "only the superuser can make a file of another owner";
        options.user = NOBODY;
        ::chmod(run.dir.path("out.wsf").c_str(), 0666);
        ::chmod(run.dir.root.c_str(), 0777);
        reason = "it belongs to another user";
        break;
      case Situation::no_inode:
        options.environment["KEYSWAP_TEST_FULL_FOLDERS"] = run.dir.root;
        reason = "its folder takes no new file (No space left on device)";
        break;
    }
  }

  ~InPlaceRun() { ::chmod(run.dir.root.c_str(), 0755); }

  StartedCommand start(const std::vector<std::string>& args) const {
    return start_command(KEYSWAP_BINARY, args, options);
  }
  CommandResult run_to_end(const std::vector<std::string>& args) const {
    StartedCommand command = start(args);
    return finish_command(command);
  }
};

const std::vector<Situation> SITUATIONS = {Situation::hard_link, Situation::read_only_folder,
                                           Situation::other_owner, Situation::no_inode};

const char* name_of(Situation situation) {
  switch (situation) {
    case Situation::hard_link: return "hard link";
    case Situation::read_only_folder: return "read-only folder";
    case Situation::other_owner: return "other owner";
    case Situation::no_inode: return "no inode left";
  }
  return "";
}

// True once a temporary output exists in `dir` (waits up to ten seconds).
bool temp_file_appears(const std::string& dir) {
  for (int waited = 0; waited < 10000; ++waited) {
    if (!entry_names(dir).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(InPlaceOutput, AFailedRunLeavesItByteForByte) {
  for (Situation situation : SITUATIONS) {
    SCOPED_TRACE(name_of(situation));
    for (const char* input : {"letter.txt", "cut.wsf"}) {
      SCOPED_TRACE(input);
      InPlaceRun in_place(situation);
      if (!in_place.skip.empty()) continue;
      const auto before = in_place.run.files();
      const struct stat old = status_of(in_place.run.dir.path("out.wsf"));
      const CommandResult result = in_place.run_to_end({input, "out.wsf", "en.dic", "de.dic"});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.out, BANNER + "File Read Error\n");
      EXPECT_EQ(result.err.find("written in place"), std::string::npos) << result.err;
      EXPECT_EQ(in_place.run.files(), before);
      const struct stat now = status_of(in_place.run.dir.path("out.wsf"));
      EXPECT_EQ(now.st_ino, old.st_ino);
      EXPECT_EQ(now.st_mtime, old.st_mtime);
      EXPECT_TRUE(entry_names(in_place.temp.root).empty());
    }
  }
}

TEST(InPlaceOutput, ASignalMidRunLeavesItByteForByte) {
  if (under_wrapper())
    GTEST_SKIP() << "too slow under a memory checker: run the tests without "
                    "KEYSWAP_TEST_WRAPPER to check this";
  // Large enough that the walk is still going when the signal comes.
  const std::string big = large_worksheet(std::size_t{96} << 20);
  for (Situation situation : SITUATIONS) {
    SCOPED_TRACE(name_of(situation));
    InPlaceRun in_place(situation);
    if (!in_place.skip.empty()) continue;
    ::chmod(in_place.run.dir.root.c_str(), 0755);
    in_place.run.file("big.wsf", big);
    if (situation == Situation::read_only_folder) ::chmod(in_place.run.dir.root.c_str(), 0555);
    const auto before = in_place.run.files();
    StartedCommand command = in_place.start({"big.wsf", "out.wsf", "en.dic", "de.dic"});
    const bool started = temp_file_appears(in_place.temp.root);
    ::kill(command.pid, SIGTERM);
    const CommandResult result = finish_command(command);
    ASSERT_TRUE(started);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(in_place.run.files(), before);
    EXPECT_TRUE(entry_names(in_place.temp.root).empty());
  }
}

TEST(InPlaceOutput, ACompletedRunWritesItInPlaceAndSaysWhy) {
  for (Situation situation : SITUATIONS) {
    SCOPED_TRACE(name_of(situation));
    InPlaceRun in_place(situation);
    if (!in_place.skip.empty()) continue;
    auto expected = in_place.run.files();
    const struct stat old = status_of(in_place.run.dir.path("out.wsf"));
    const CommandResult result = in_place.run_to_end({"sheet.wsf", "out.wsf", "en.dic", "de.dic"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, BANNER);
    EXPECT_EQ(result.err, "keyswap: out.wsf: written in place, as " + in_place.reason + "\n");
    expected["out.wsf"] = TRANSLATED;
    if (situation == Situation::hard_link) expected["other.wsf"] = TRANSLATED;
    EXPECT_EQ(in_place.run.files(), expected);
    const struct stat now = status_of(in_place.run.dir.path("out.wsf"));
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_mode, old.st_mode);
    EXPECT_TRUE(entry_names(in_place.temp.root).empty());
  }
}

TEST(InPlaceOutput, WithNoTemporaryFileAnywhereItIsWrittenAsTheRunGoes) {
  InPlaceRun in_place(Situation::no_inode);
  in_place.options.environment["KEYSWAP_TEST_FULL_FOLDERS"] =
      in_place.run.dir.root + ":" + in_place.temp.root + ":/tmp";
  const CommandResult result = in_place.run_to_end({"sheet.wsf", "out.wsf", "en.dic", "de.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "keyswap: out.wsf: written in place as the run goes, as its folder takes no new file "
            "(No space left on device) and no temporary file can be made (No space left on "
            "device)\n");
  EXPECT_EQ(in_place.run.read("out.wsf"), TRANSLATED);
}

// A signal held back while the output is put in place arrives the moment
// it is: the run has completed and ends as it would have without it.
TEST(CommittedRun, ASignalWhileTheOutputIsPutInPlaceDoesNotEndTheRun) {
  // No core file from the signals whose default action leaves one.
  const rlimit no_core{0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
  struct Run {
    std::vector<std::string> args;
    std::string output;
    std::string expected;
  };
  const std::vector<Run> runs = {
      {{"sheet.wsf", "new.wsf", "en.dic", "de.dic"}, "new.wsf", TRANSLATED},  // renamed
      {{"sheet.wsf"}, "sheet.lst", "{copy A1..B5}\r\n\r\n"},
      {{"sheet.wsf", "out.wsf", "en.dic", "de.dic"}, "out.wsf", TRANSLATED},  // copied over
  };
  for (int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF}) {
    for (const Run& r : runs) {
      SCOPED_TRACE(r.output + " signal " + std::to_string(signal_number));
      InPlaceRun in_place(Situation::hard_link);
      in_place.options.environment["KEYSWAP_TEST_SIGNAL_AT_COMMIT"] = std::to_string(signal_number);
      auto expected = in_place.run.files();
      const CommandResult result = in_place.run_to_end(r.args);
      EXPECT_EQ(result.signal, 0);
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.out, BANNER);
      expected[r.output] = r.expected;
      if (r.output == "out.wsf") expected["other.wsf"] = r.expected;
      EXPECT_EQ(in_place.run.files(), expected);
      EXPECT_TRUE(entry_names(in_place.temp.root).empty());
    }
  }
}

}  // namespace
}  // namespace keyswap::testing
