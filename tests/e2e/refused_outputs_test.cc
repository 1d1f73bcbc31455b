// Outputs that would mix with or destroy what the run depends on are
// refused before anything is written: standard output's own file or pipe,
// and the message catalogue. Standard output that cannot take the run's
// messages fails the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/catalogue_bytes.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

const std::string FROM = "{copy\r\n";
const std::string TO = "{kopieren\r\n";
const std::string SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1..B5}") + end_record();
const std::string TRANSLATED =
    version_record(VERSION_4) + label_record(LABEL_V4, "{kopieren A1..B5}") + end_record();
const std::string EARLIER = "what standard output held before\n";

void add_inputs(const KeyswapRun& run) {
  run.file("in.wsf", SHEET);
  run.file("in.txt", "{copy}\n");
  run.file("en.dic", FROM);
  run.file("de.dic", TO);
}

struct Refusal {
  std::vector<std::string> args;
  std::string subject;  // the file standard error names
};

TEST(RefusedOutput, TheFileStandardOutputWritesTo) {
  // Standard output is appended to log.out; the output names that file
  // directly, through a link, or as /dev/stdout.
  const std::vector<Refusal> cases = {
      {{"in.wsf", "log.out", "en.dic", "de.dic"}, "log.out"},
      {{"in.wsf", "/dev/stdout", "en.dic", "de.dic"}, "/dev/stdout"},
      {{"in.wsf", "link.out", "en.dic", "de.dic"}, "link.out"},
      {{"-in.txt", "log.out", "en.dic", "de.dic"}, "log.out"},
      {{"log.wsf"}, "log.lst"},  // the listing name is a link to log.out
  };
  for (const Refusal& c : cases) {
    KeyswapRun run;
    add_inputs(run);
    run.file("log.out", EARLIER);
    run.file("log.wsf", SHEET);
    ASSERT_EQ(::symlink("log.out", run.dir.path("link.out").c_str()), 0);
    ASSERT_EQ(::symlink("log.out", run.dir.path("log.lst").c_str()), 0);
    CommandOptions options;
    options.stdout_file = run.dir.path("log.out");
    const CommandResult result = run.run(c.args, options);
    EXPECT_EQ(result.status, 1) << c.subject;
    EXPECT_EQ(result.err, "keyswap: " + c.subject + ": is standard output\n");
    // Only the messages, appended where standard output stood.
    EXPECT_EQ(run.read("log.out"), EARLIER + BANNER + NO_FILE) << c.subject;
  }
}

TEST(RefusedOutput, ThePipeStandardOutputWritesTo) {
  KeyswapRun run;
  add_inputs(run);
  // The shell makes standard output a pipe into cat.
  const std::string line = std::string("'") + KEYSWAP_BINARY +
                           "' in.wsf /dev/stdout en.dic de.dic | cat > piped; echo $? > status";
  CommandOptions options;
  options.directory = run.dir.root;
  const CommandResult result = run_command("/bin/sh", {"-c", line}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "keyswap: /dev/stdout: is standard output\n");
  EXPECT_EQ(run.read("piped"), BANNER + NO_FILE);
}

TEST(RefusedOutput, DevNullAsBothOutputAndStandardOutputIsAllowed) {
  KeyswapRun run;
  add_inputs(run);
  CommandOptions options;
  options.stdout_file = "/dev/null";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"in.wsf", "/dev/null", "en.dic", "de.dic"},
        std::vector<std::string>{"-in.txt", "/dev/stdout", "en.dic", "de.dic"}}) {
    const CommandResult result = run.run(args, options);
    EXPECT_EQ(result.status, 0) << args[1];
    EXPECT_EQ(result.err, "") << args[1];
  }
}

TEST(RefusedOutput, TheMessageCatalogue) {
  // The catalogue found in the current folder, and one found along PATH.
  const std::vector<Refusal> cases = {
      {{"in.wsf", "Keyswap.ri", "en.dic", "de.dic"}, "Keyswap.ri"},
      {{"-in.txt", "./Keyswap.ri", "en.dic", "de.dic"}, "./Keyswap.ri"},
      {{"in.wsf", "hard.ri", "en.dic", "de.dic"}, "hard.ri"},
      {{"hard.wsf"}, "hard.lst"},  // hard.lst is the catalogue
  };
  for (const Refusal& c : cases) {
    KeyswapRun run;
    add_inputs(run);
    run.file("hard.wsf", SHEET);
    ASSERT_EQ(::link(run.dir.path("Keyswap.ri").c_str(), run.dir.path("hard.ri").c_str()), 0);
    ASSERT_EQ(::link(run.dir.path("Keyswap.ri").c_str(), run.dir.path("hard.lst").c_str()), 0);
    const auto before = snapshot_dir(run.dir.root);
    const CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, BANNER + NO_FILE) << c.subject;
    EXPECT_EQ(result.status, 1) << c.subject;
    EXPECT_EQ(result.err, "keyswap: " + c.subject + ": is the message catalogue\n");
    EXPECT_EQ(snapshot_dir(run.dir.root), before) << c.subject;
  }
  KeyswapRun run;
  add_inputs(run);
  ASSERT_EQ(::mkdir(run.dir.path("lib").c_str(), 0755), 0);
  ASSERT_EQ(::rename(run.dir.path("Keyswap.ri").c_str(), run.dir.path("lib/Keyswap.ri").c_str()),
            0);
  run.environment["PATH"] = run.dir.path("lib");
  const auto before = snapshot_dir(run.dir.root);
  const CommandResult result = run.run({"in.wsf", "lib/Keyswap.ri", "en.dic", "de.dic"});
  EXPECT_EQ(result.out, BANNER + NO_FILE);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(snapshot_dir(run.dir.root), before);
}

TEST(StandardOutput, AFullDeviceFailsTheRun) {
  KeyswapRun run;
  add_inputs(run);
  CommandOptions options;
  options.stdout_file = "/dev/full";
  const CommandResult result = run.run({"in.wsf", "out.wsf", "en.dic", "de.dic"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "keyswap: standard output: No space left on device\n");
  // The translation itself completed.
  EXPECT_EQ(run.read("out.wsf"), TRANSLATED);
  // The usage line alone fails the same way.
  const CommandResult usage = run.run({}, options);
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err, "keyswap: standard output: No space left on device\n");
}

}  // namespace
}  // namespace keyswap::testing
