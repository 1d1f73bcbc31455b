// keyswap-batch's folder workflow, run end to end: backups of the files
// replaced, -u passing over what is up to date (a stopped batch included),
// files chosen by globs and by shards, and the JSON Lines report.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch_tool/batch_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// Runs the real batch program on small folder trees and judges it by exit status, messages, report
// and files left behind. Each test, or each case of the backup test, has a BatchRun of its own. It
// writes inputs there and calls run.batch, or start_batch where runs must overlap or be stopped.
// Expected bytes come from the same BatchRun's keyswap_output, so the batch is held to what
// keyswap writes for one file. The helpers below turn directory listings and TSV reports into sets
// and maps, which lets a test compare whole results and notice stray files too.
std::set<std::string> names_of(const Files& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

// A last line without a line end still counts, and a final line end adds no empty line. The line
// counts in the JSON Lines test rely on this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The status of each file in a TSV report, by path.
std::map<std::string, std::string> statuses(const std::string& report) {
  std::map<std::string, std::string> status;
  const std::vector<std::string> lines = lines_of(report);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t tab = lines[i].find('\t');
    // Takes the second column. In "in/a.wsf", tab, "up-to-date", tab, the tabs are at 8 and 19, so
    // the status is the 19 - 8 - 1 = 10 characters from 9 on. A path listed twice keeps its last
    // status.
    status[lines[i].substr(0, tab)] =
        lines[i].substr(tab + 1, lines[i].find('\t', tab + 1) - tab - 1);
  }
  return status;
}

// A failed stat marks the test failed but lets it go on with inode 0, since ASSERT cannot be used
// in a function that returns a value.
ino_t inode_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

// Moves a file's modification time `seconds` from now (into the past when
// negative). Files written in one tick of the file system's clock have the
// same time, and an output no newer than its input is not up to date.
void touch_ahead(const std::string& path, int seconds) {
  // UTIME_OMIT leaves the access time alone, and only the modification time is set, to a whole
  // second.
  const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool python_found() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// Whether every line of `path` is one JSON object; python3's parser judges.
bool every_line_is_json(const std::string& path) {
  // The path stands between single quotes in the shell command, so it must not contain one. A line
  // that does not parse, is no object or is not UTF-8 ends python3 with a nonzero status. An empty
  // file passes, which is why the caller also counts the lines.
  const std::string check =
      "python3 -c 'import json,sys\n"
      "for line in open(sys.argv[1], encoding=\"utf-8\"):\n"
      "    assert isinstance(json.loads(line), dict)' '" +
      path + "'";
  return std::system(check.c_str()) == 0;
}

const std::string SHEET = generated_worksheet(VERSION_16, 30, 7);

TEST(BatchBackup, EachControlKeepsTheFileReplacedAsItWasByALink) {
  struct Case {
    std::vector<std::string> options;
    std::map<std::string, std::string> environment;
    std::set<std::string> backups;  // after two runs
  };
  // A simple backup has a single name, so the second round replaces the first round's and one is
  // left, while numbered ones pile up as ~1~ and ~2~. "none" and "off" keep nothing even when a
  // suffix is given.
  const Case cases[] = {
      {{"--backup=none"}, {}, {}},
      {{"--backup=off", "-S", ".bak"}, {}, {}},
      {{"--backup=simple"}, {}, {"a.wsf~"}},
      {{"--backup=never"}, {{"SIMPLE_BACKUP_SUFFIX", ".orig"}}, {"a.wsf.orig"}},
      {{"-S", ".bak"}, {}, {"a.wsf.bak"}},
      {{"--backup=numbered"}, {}, {"a.wsf.~1~", "a.wsf.~2~"}},
      {{"-b"}, {{"VERSION_CONTROL", "t"}}, {"a.wsf.~1~", "a.wsf.~2~"}},
      {{"--backup"}, {{"VERSION_CONTROL", UNSET}}, {"a.wsf~"}},  // existing, none numbered
      {{"--suffix=.old", "--backup=existing"}, {}, {"a.wsf.old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    BatchRun run;
    run.file("in/a.wsf", SHEET);
    // Taken before the batch runs, because -i puts the translation where this input stands.
    const std::string translated = run.keyswap_output("in/a.wsf");
    CommandOptions options;
    options.environment = c.environment;
    for (int round = 0; round < 2; ++round) {
      // Each round replaces a fresh input, whose inode its backup keeps.
      run.file("in/a.wsf", SHEET);
      // Read after the input is written and before the batch runs. The same number under the
      // backup's name afterwards shows that the backup is the old file itself, not a copy of its
      // bytes.
      const ino_t input = inode_of(run.dir.path("in/a.wsf"));
      std::vector<std::string> args{"-i", "-q"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.insert(args.end(), {"en.dic", "de.dic", "in"});
      const CommandResult result = run.batch(args, options);
      ASSERT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(run.read("in/a.wsf"), translated);
      if (c.backups.empty()) continue;
      // The set is sorted, so begin() is ~1~ and rbegin() is ~2~. The first round can only have
      // made the first name. With a single simple name, both rounds use it.
      const std::string newest =
          round == 0 || c.backups.size() == 1 ? *c.backups.begin() : *c.backups.rbegin();
      EXPECT_EQ(inode_of(run.dir.path("in/" + newest)), input) << newest << " is not a link";
    }
    Files left = run.files_below("in");
    std::set<std::string> expected{"a.wsf"};
    expected.insert(c.backups.begin(), c.backups.end());
    // Comparing the whole set of names also catches a temporary file left behind or a backup too
    // many.
    EXPECT_EQ(names_of(left), expected);
    // The backups are the inputs as they were, not translated again in
    // the second round.
    for (const std::string& backup : c.backups) EXPECT_EQ(left[backup], SHEET) << backup;
  }
}

TEST(BatchBackup, AnOutputReplacedUnderOIsKeptAndAFileThatKeepsItsInodeFails) {
  BatchRun run;
  run.file("in/a.wsf", SHEET);
  ASSERT_EQ(run.batch({"-o", "out", "-q", "en.dic", "de.dic", "in"}).status, 0);
  const std::string first = run.read("out/in/a.wsf");
  // Other contents than the first run's, so that the old output in the backup can be told from the
  // new one.
  run.file("in/a.wsf", generated_worksheet(VERSION_16, 30, 8));
  const CommandResult again =
      run.batch({"-o", "out", "-q", "--backup=numbered", "en.dic", "de.dic", "in"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(run.read("out/in/a.wsf.~1~"), first);
  EXPECT_EQ(run.read("out/in/a.wsf"), run.keyswap_output("in/a.wsf"));

  // A file with a second hard link is overwritten where it stands, so a
  // link cannot keep its old bytes: it is left as it was.
  run.file("in/a.wsf", SHEET);
  // The second link lies outside "in", so the batch does not take it as an input and the listing
  // of "in" below stays at one name.
  ASSERT_EQ(::link(run.dir.path("in/a.wsf").c_str(), run.dir.path("elsewhere.wsf").c_str()), 0);
  const CommandResult linked = run.batch({"-i", "-q", "--backup", "en.dic", "de.dic", "in"});
  // Status 1 means that a file failed, as against 2 for a wrong command line.
  EXPECT_EQ(linked.status, 1);
  EXPECT_NE(linked.err.find("cannot back up output 'in/a.wsf'"), std::string::npos) << linked.err;
  EXPECT_EQ(run.read("in/a.wsf"), SHEET);
  EXPECT_EQ(names_of(run.files_below("in")), std::set<std::string>{"a.wsf"});
}

// Where the file system takes no hard links, the file itself is moved to
// its backup name and the translation put where it was.
TEST(BatchBackup, WithoutHardLinksTheFileIsRenamed) {
  BatchRun run;
  run.file("in/a.wsf", SHEET);
  // The rename has to replace a backup already there, as the link would have.
  run.file("in/a.wsf~", "an older backup");
  const std::string translated = run.keyswap_output("in/a.wsf");
  const ino_t input = inode_of(run.dir.path("in/a.wsf"));
  CommandOptions options;
  // The preloaded link() fails with EPERM. The ASAN_OPTIONS entry matters in AddressSanitizer
  // builds, whose runtime otherwise refuses to start when another library is loaded ahead of it.
  options.environment = {{"LD_PRELOAD", NO_LINKS_LIBRARY},
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  const CommandResult simple =
      run.batch({"-i", "-q", "--backup=simple", "en.dic", "de.dic", "in"}, options);
  ASSERT_EQ(simple.status, 0) << simple.err;
  EXPECT_EQ(run.read("in/a.wsf"), translated);
  EXPECT_EQ(run.read("in/a.wsf~"), SHEET);
  // The inode read before the run now carries the backup's name, so the file was moved and not
  // copied.
  EXPECT_EQ(inode_of(run.dir.path("in/a.wsf~")), input);
  run.file("in/a.wsf", SHEET);
  const CommandResult numbered =
      run.batch({"-i", "-q", "--backup=numbered", "en.dic", "de.dic", "in"}, options);
  ASSERT_EQ(numbered.status, 0) << numbered.err;
  // The simple backup from the run before does not count as a numbered one: numbering starts at
  // ~1~ and a.wsf~ stays.
  EXPECT_EQ(run.files_below("in"),
            (Files{{"a.wsf", translated}, {"a.wsf~", SHEET}, {"a.wsf.~1~", SHEET}}));
}

TEST(BatchUpdate, PassesOverOutputsNewerThanTheInputAndBothDictionaries) {
  BatchRun run;
  // Inputs and dictionaries all go 100 seconds back, so the outputs written next are clearly newer
  // than everything they are made from. Only the sheets are created here; the BatchRun already
  // holds the two dictionaries.
  for (const char* name : {"in/a.wsf", "in/b.wsf", "in/c.wsf", "en.dic", "de.dic"}) {
    if (std::string(name).starts_with("in/")) run.file(name, SHEET);
    touch_ahead(run.dir.path(name), -100);
  }
  ASSERT_EQ(run.batch({"-o", "out", "-q", "en.dic", "de.dic", "in"}).status, 0);
  // Each call overwrites r.tsv, so the statuses returned are those of that run alone.
  const auto update = [&] {
    const CommandResult result =
        run.batch({"-o", "out", "-u", "--report=r.tsv", "en.dic", "de.dic", "in"});
    EXPECT_EQ(result.status, 0) << result.err;
    return statuses(run.read("r.tsv"));
  };
  using Status = std::map<std::string, std::string>;
  EXPECT_EQ(
      update(),
      (Status{{"in/a.wsf", "up-to-date"}, {"in/b.wsf", "up-to-date"}, {"in/c.wsf", "up-to-date"}}));
  // Now b.wsf is newer than its output and is the only one to be redone. Its time stays ahead of
  // the new output's as well.
  touch_ahead(run.dir.path("in/b.wsf"), 100);
  EXPECT_EQ(
      update(),
      (Status{{"in/a.wsf", "up-to-date"}, {"in/b.wsf", "translated"}, {"in/c.wsf", "up-to-date"}}));
  // A dictionary newer than the outputs makes all of them stale. It is a.wsf and c.wsf that show
  // this, since b.wsf would be translated again anyway.
  touch_ahead(run.dir.path("de.dic"), 200);
  EXPECT_EQ(
      update(),
      (Status{{"in/a.wsf", "translated"}, {"in/b.wsf", "translated"}, {"in/c.wsf", "translated"}}));
  EXPECT_EQ(run.read("out/in/b.wsf"), run.keyswap_output("in/b.wsf"));
}

TEST(BatchUpdate, ABatchStoppedBySignalAndRunAgainDoesOnlyWhatWasLeft) {
  constexpr int FILES = 30;
  BatchRun run;
  // The sheets are large (4 << 20 is 4194304) so that the signal arrives while files are still
  // waiting.
  const std::string sheet = large_worksheet(std::size_t{4} << 20);
  std::vector<std::string> names;
  for (int i = 0; i < FILES; ++i) {
    // Numbers from 100 to 129 have equal length, so the names sort in the order of their numbers.
    names.push_back("in/" + std::to_string(100 + i) + ".wsf");
    run.file(names.back(), sheet);
    touch_ahead(run.dir.path(names.back()), -100);
  }
  touch_ahead(run.dir.path("en.dic"), -100);
  touch_ahead(run.dir.path("de.dic"), -100);
  // One translation serves for all 30 files, as they hold the same sheet.
  const std::string translated = run.keyswap_output(names[0]);
  StartedCommand batch = run.start_batch({"-o", "out", "-j", "2", "en.dic", "de.dic", "in"});
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The first file's output appearing is the cue to stop the batch. If it never comes, the loop
  // ends after 60 seconds and the checks below fail instead of the test hanging.
  while (!file_exists(run.dir.path("out/in/100.wsf")) &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(::kill(batch.pid, SIGTERM), 0);
  // The process must be finished before "out" is listed, or the set could still change. It has to
  // end by the signal itself, not by an exit status.
  EXPECT_EQ(finish_command(batch).signal, SIGTERM);
  const std::set<std::string> done = names_of(run.files_below("out"));
  // With nothing done or everything done, the second run would show nothing about resuming.
  ASSERT_GE(done.size(), 1u);
  ASSERT_LT(done.size(), static_cast<std::size_t>(FILES));

  const CommandResult again =
      run.batch({"-o", "out", "-u", "-q", "--report=r.tsv", "en.dic", "de.dic", "in"});
  ASSERT_EQ(again.status, 0) << again.err;
  for (const auto& [path, status] : statuses(run.read("r.tsv"))) {
    // Names below "out" have the form "in/100.wsf", the same as the report's paths, so the two can
    // be matched directly.
    EXPECT_EQ(status, done.contains(path) ? "up-to-date" : "translated") << path;
  }
  const Files outputs = run.files_below("out/in");
  EXPECT_EQ(outputs.size(), static_cast<std::size_t>(FILES));
  // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing whole sheets.
  for (const auto& [name, bytes] : outputs) EXPECT_TRUE(bytes == translated) << name;
}

TEST(BatchGlobs, ChooseFilesByTheirPathBelowTheFolderNamed) {
  BatchRun run;
  const std::vector<std::string> tree{"a.wsf",      "b.txt",     "sub/c.wsf",
                                      ".git/d.wsf", "old/e.wsf", "sub/old.wsf"};
  for (const std::string& name : tree) run.file("in/" + name, SHEET);
  // A CRLF line, an LF line and an empty one: the carriage return must not become part of the
  // pattern, nor the empty line a pattern.
  run.file("list", "*.txt\r\nold*\n\n");
  struct Case {
    std::vector<std::string> options;
    std::set<std::string> taken;
  };
  // A glob without a slash is held against the file's name: old* drops sub/old.wsf but not
  // old/e.wsf. In the last two cases the later option decides: sub/c.wsf matches the include and
  // then the exclude, and goes; a.wsf matches --exclude=* and then --include=a.*, and stays.
  const Case cases[] = {
      {{"--include=*.wsf"}, {"a.wsf", "sub/c.wsf", ".git/d.wsf", "old/e.wsf", "sub/old.wsf"}},
      {{"--exclude-dir=.git", "--exclude-dir=old"}, {"a.wsf", "b.txt", "sub/c.wsf", "sub/old.wsf"}},
      {{"--include=sub/**"}, {"sub/c.wsf", "sub/old.wsf"}},
      {{"--exclude-from=list"}, {"a.wsf", "sub/c.wsf", ".git/d.wsf", "old/e.wsf"}},
      {{"--include=**/*.wsf", "--exclude=sub/*"}, {"a.wsf", ".git/d.wsf", "old/e.wsf"}},
      {{"--exclude=*", "--include=a.*"}, {"a.wsf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    std::vector<std::string> args{"-n", "-q", "--report=r.tsv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"en.dic", "de.dic", "./in/"});
    const CommandResult result = run.batch(args);
    ASSERT_EQ(result.status, 0) << result.err;
    std::set<std::string> taken;
    // The report keeps the folder as it was typed, so "./in/sub/c.wsf" loses the five characters
    // of "./in/". Files not chosen have no line in the report.
    for (const auto& [path, status] : statuses(run.read("r.tsv"))) taken.insert(path.substr(5));
    EXPECT_EQ(taken, c.taken);
  }
}

TEST(BatchShard, NRunsTranslateEveryFileExactlyOnce) {
  BatchRun run;
  Files expected;
  for (int i = 0; i < 48; ++i) {
    // Spreads the files over five folders: i = 7 gives "in/2/s7.wsf".
    const std::string name = "in/" + std::to_string(i % 5) + "/s" + std::to_string(i) + ".wsf";
    run.file(name, generated_worksheet(VERSION_16, 5, static_cast<std::uint32_t>(i)));
    expected[name] = run.keyswap_output(name);
  }
  for (const int shards : {1, 3, 16}) {
    SCOPED_TRACE(shards);
    const std::string out = "out" + std::to_string(shards);
    std::map<std::string, int> runs_of;
    for (int k = 0; k < shards; ++k) {
      // Shards count from 0, so three shards are 0/3, 1/3 and 2/3.
      const std::string shard = std::to_string(k) + "/" + std::to_string(shards);
      // The shards of one count write to the same folder, and each sends its report to standard
      // output, where it is read below.
      const CommandResult result =
          run.batch({"-o", out, "-q", "--shard=" + shard, "--report=-", "en.dic", "de.dic", "in"});
      ASSERT_EQ(result.status, 0) << result.err;
      for (const auto& [path, status] : statuses(result.out)) {
        EXPECT_EQ(status, "translated") << path;
        ++runs_of[path];
      }
    }
    // As many paths as files, each seen in one run, means that the shards neither overlap nor
    // leave a gap.
    EXPECT_EQ(runs_of.size(), expected.size());
    for (const auto& [path, count] : runs_of) EXPECT_EQ(count, 1) << path;
    EXPECT_EQ(run.files_below(out), expected);
  }
}

TEST(BatchReportJsonl, ParallelRunsAppendingToOneFileWriteWholeLines) {
  if (!python_found()) GTEST_SKIP() << "python3 is not installed (apt-get install python3)";
  BatchRun run;
  constexpr int FILES = 40;
  for (int i = 0; i < FILES; ++i) {
    // Even numbers get the bytes FC and DF, which are not valid UTF-8 here, and odd ones a tab and
    // a double quote. Each needs escaping to stand in a JSON string.
    run.file(
        "in/" + std::string(i % 2 == 0 ? "gr\xFC\xDF" : "tab\tq\"") + std::to_string(i) + ".wsf",
        SHEET);
  }
  // Half a sheet cannot be translated, so each run has one failed file and ends with status 1.
  run.file("in/broken.wsf", SHEET.substr(0, SHEET.size() / 2));
  CommandOptions options;
  options.stdout_file = run.dir.path("all.jsonl");
  std::vector<StartedCommand> started;
  // All four processes write to the one file at the same time. A line written in several pieces
  // could be cut by another run's.
  for (int k = 0; k < 4; ++k) {
    started.push_back(run.start_batch(
        {"-n", "-q", "-j", "2", "--report=-", "--report-format=jsonl", "en.dic", "de.dic", "in"},
        options));
  }
  for (StartedCommand& one : started) EXPECT_EQ(finish_command(one).status, 1);
  EXPECT_TRUE(every_line_is_json(run.dir.path("all.jsonl")));
  const std::vector<std::string> lines = lines_of(run.read("all.jsonl"));
  // Each run writes 40 sheets, the broken one and a summary: 4 * 42 = 168 lines.
  EXPECT_EQ(lines.size(), 4u * (FILES + 2));
  int summaries = 0;
  for (const std::string& line : lines) {
    if (line.starts_with("{\"type\":\"summary\",\"files\":41,\"translated\":40,")) ++summaries;
  }
  EXPECT_EQ(summaries, 4);
  const std::string report = run.read("all.jsonl");
  EXPECT_NE(report.find("\"path\":\"in/gr\\u00fc\\u00df0.wsf\""), std::string::npos);
  EXPECT_NE(report.find("\"path\":\"in/tab\\tq\\\"1.wsf\""), std::string::npos);
  EXPECT_NE(report.find("\"status\":\"failed\""), std::string::npos);
}

TEST(BatchWorkflowOptions, UsageErrorsSayWhatIsWrong) {
  BatchRun run;
  run.file("in/a.wsf", SHEET);
  struct Case {
    std::vector<std::string> options;
    std::map<std::string, std::string> environment;
    const char* said;
  };
  // Each case gives a part of the message that names the faulty option, value or file. 3/3 is out
  // of range because shards end at 2/3.
  const Case cases[] = {
      {{"-i", "--backup=always"}, {}, "invalid argument 'always' for '--backup'"},
      {{"-i", "-b"}, {{"VERSION_CONTROL", "sometimes"}}, "for '$VERSION_CONTROL'"},
      {{"-i", "-S", "a/b"}, {}, "invalid backup suffix 'a/b'"},
      {{"-n", "--backup"}, {}, "-n replaces no file"},
      {{"-i", "-u"}, {}, "-u compares each output with its input"},
      {{"-n", "--shard=3/3"}, {}, "invalid argument '3/3' for '--shard'"},
      {{"-n", "--report=r", "--report-format=xml"}, {}, "(tsv or jsonl)"},
      {{"-n", "--report-format=jsonl"}, {}, "--report-format needs --report"},
      {{"-n", "--exclude-from=missing"}, {}, "cannot read exclude file 'missing'"},
      {{"-n", "--exclude-from=in"}, {}, "cannot read exclude file 'in': Is a directory"},
      {{"-n", "--include="}, {}, "the GLOB of --include is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"en.dic", "de.dic", "in"});
    CommandOptions options;
    options.environment = c.environment;
    const CommandResult result = run.batch(args, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
  // Several cases use -i, so an unchanged sheet shows that the command line is refused before a
  // file is replaced.
  EXPECT_EQ(run.read("in/a.wsf"), SHEET);
}

}  // namespace
}  // namespace keyswap::testing
