// Every end with status 1 that a run can reach: standard output holds
// exactly its message, and standard error exactly one line that says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// Goes through the ways a run can fail and checks that each gives status 1, the expected standard
// output and a single diagnostic on standard error. A table supplies the cases: a function that
// fills the working directory, the arguments, the whole standard output and the start of the
// diagnostic. One loop runs them all, each in a fresh directory, so no case sees another's files.
// A full standard output needs a shell redirection and has a test of its own.
const std::string LOAD_FAILURE = "\nError Loading Resource Image. ZOPRAX.RI";

// The smallest worksheet these cases need: a version record, one label and the end record. One
// case drops its last 3 bytes to get a file that stops inside a record.
const std::string SHEET =
    version_record(VERSION_4) + label_record(LABEL_V4, "{copy A1}") + end_record();

// The lines of `err` that start the way every diagnostic does.
std::size_t diagnostic_lines(const std::string& err) {
  // Walks from line end to line end and counts the lines that begin with the prefix; other lines
  // are passed over. "keyswap: a\nb\n" gives 1.
  std::size_t count = 0;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    // 9 is the length of "keyswap: ", with its colon and space.
    if (err.compare(start, 9, "keyswap: ") == 0) ++count;
    // A last line without a line end has been counted by now. Going on would set start to npos +
    // 1, which is 0, and the loop would begin again.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return count;
}

TEST(Diagnostics, EveryFailedRunWritesOneLineOnStandardError) {
  struct Case {
    const char* what;
    // Called on the new run before the command starts, to put the case's files in place.
    std::function<void(KeyswapRun&)> prepare;
    std::vector<std::string> args;
    std::string out;
    // How the line starts after "keyswap: ": a file that failed is named
    // with what could not be done and its role in the run.
    std::string subject;
  };
  // One good file of each kind, so that a case fails only through what its arguments name or what
  // it adds.
  auto inputs = [](KeyswapRun& run) {
    run.file("in.txt", "copy that\r\n");
    run.file("sheet.wsf", SHEET);
    run.file("en.dic", "copy\r\n");
    run.file("de.dic", "kopieren\r\n");
  };
  auto with = [inputs](std::function<void(KeyswapRun&)> more) {
    // Captures by value, because the returned function is called long after `with` has ended. The
    // common files come first, so `more` can replace one of them or add to them.
    return [inputs, more](KeyswapRun& run) {
      inputs(run);
      more(run);
    };
  };
  // A failed catalogue load has no banner in front, as the banner is itself a catalogue text. An
  // empty subject checks the prefix alone. /dev/full can be opened but refuses every write, which
  // separates a failed write from a failed create. Outputs that name an input, or an existing file
  // of the other kind, are refused with the message for a file that cannot be created.
  const std::vector<Case> cases = {
      {"catalogue not a catalogue",
       with([](KeyswapRun& run) { run.file("Keyswap.ri", std::string("\x9C\xAD\x02\x00", 4)); }),
       {},
       LOAD_FAILURE,
       "Keyswap.ri: "},
      {"catalogue cut short",
       with([](KeyswapRun& run) { run.file("Keyswap.ri", "\x9C"); }),
       {"sheet.wsf"},
       LOAD_FAILURE,
       "Keyswap.ri: "},
      {"two arguments", inputs, {"a", "b"}, BANNER + BAD_ARGS, ""},
      {"a lone text file", inputs, {"-in.txt"}, BANNER + BAD_ARGS, "in.txt: "},
      {"text input missing",
       inputs,
       {"-absent.txt", "out", "en.dic", "de.dic"},
       BANNER + NO_INPUT,
       "cannot open input text 'absent.txt': "},
      // An empty name is refused before any work and shown as ''.
      {"empty output name",
       inputs,
       {"sheet.wsf", "", "en.dic", "de.dic"},
       BANNER + NO_FILE,
       "cannot create output '': "},
      {"empty worksheet name", inputs, {""}, BANNER + NO_INPUT, "cannot open worksheet '': "},
      // Its first page is not mapped: the open succeeds and the read fails.
      {"dictionary that cannot be read",
       inputs,
       {"-in.txt", "out", "/proc/self/mem", "de.dic"},
       BANNER + "File Read Error\n",
       "cannot read from dictionary '/proc/self/mem': "},
      {"text output in a missing folder",
       inputs,
       {"-in.txt", "no/out", "en.dic", "de.dic"},
       BANNER + NO_FILE,
       "cannot create output 'no/out': No such file or directory"},
      {"text output is an input",
       inputs,
       {"-in.txt", "en.dic", "en.dic", "de.dic"},
       BANNER + NO_FILE,
       "en.dic: "},
      {"from dictionary missing",
       inputs,
       {"-in.txt", "out", "absent.dic", "de.dic"},
       BANNER + NO_FILE,
       "cannot open from dictionary 'absent.dic': "},
      {"to dictionary missing",
       inputs,
       {"-in.txt", "out", "en.dic", "absent.dic"},
       BANNER + NO_FILE,
       "cannot open to dictionary 'absent.dic': "},
      {"dictionary is a folder",
       with([](KeyswapRun& run) {
         // On Linux a folder can be opened for reading and fails only at the first read, yet the
         // run has to report it as a dictionary that cannot be opened.
         std::filesystem::create_directories(run.dir.path("folder.dic"));
       }),
       {"sheet.wsf", "out.wsf", "folder.dic", "de.dic"},
       BANNER + NO_FILE,
       "cannot open from dictionary 'folder.dic': is a directory"},
      {"text output cannot be written",
       inputs,
       {"-in.txt", "/dev/full", "en.dic", "de.dic"},
       BANNER + "File write Error\n",
       "cannot write output '/dev/full': "},
      {"worksheet missing",
       inputs,
       {"absent.wsf", "out.wsf", "en.dic", "de.dic"},
       BANNER + NO_INPUT,
       "cannot open worksheet 'absent.wsf': "},
      {"worksheet to list missing",
       inputs,
       {"absent.wsf"},
       BANNER + NO_INPUT,
       "cannot open worksheet 'absent.wsf': "},
      {"worksheet output in a missing folder",
       inputs,
       {"sheet.wsf", "no/out.wsf", "en.dic", "de.dic"},
       BANNER + NO_FILE,
       "cannot create output 'no/out.wsf': No such file or directory"},
      {"worksheet output is the input",
       inputs,
       {"sheet.wsf", "sheet.wsf", "en.dic", "de.dic"},
       BANNER + NO_FILE,
       "sheet.wsf: "},
      {"worksheet dictionary missing",
       inputs,
       {"sheet.wsf", "out.wsf", "en.dic", "absent.dic"},
       BANNER + NO_FILE,
       "cannot open to dictionary 'absent.dic': "},
      {"worksheet output cannot be written",
       inputs,
       {"sheet.wsf", "/dev/full", "en.dic", "de.dic"},
       BANNER + "File write Error\n",
       "cannot write output '/dev/full': "},
      {"version-6 worksheet translated",
       with([](KeyswapRun& run) { run.file("v6.wsf", version_record(VERSION_6) + end_record()); }),
       {"v6.wsf", "out.wsf", "en.dic", "de.dic"},
       BANNER + UNSUPPORTED,
       "v6.wsf: "},
      {"version-6 worksheet listed",
       with([](KeyswapRun& run) { run.file("v6.wsf", version_record(VERSION_6) + end_record()); }),
       {"v6.wsf"},
       BANNER + UNSUPPORTED,
       "v6.wsf: "},
      {"text file listed as a worksheet",
       inputs,
       {"in.txt"},
       BANNER + "File Read Error\n",
       "cannot read worksheet 'in.txt': record at byte 0"},
      {"worksheet cut short",
       with([](KeyswapRun& run) { run.file("cut.wsf", SHEET.substr(0, SHEET.size() - 3)); }),
       {"cut.wsf", "out.wsf", "en.dic", "de.dic"},
       BANNER + "File Read Error\n",
       "cannot read worksheet 'cut.wsf': "},
      {"worksheet output exists and is a text",
       inputs,
       {"sheet.wsf", "in.txt", "en.dic", "de.dic"},
       BANNER + NO_FILE,
       "in.txt: exists and is not a worksheet; not replaced"},
      {"text output exists and is a worksheet",
       inputs,
       {"-in.txt", "sheet.wsf", "en.dic", "de.dic"},
       BANNER + NO_FILE,
       "sheet.wsf: exists and is a worksheet; not replaced"},
      {"listing cannot be created",
       with(
           [](KeyswapRun& run) { std::filesystem::create_directories(run.dir.path("sheet.lst")); }),
       {"sheet.wsf"},
       BANNER + NO_FILE,
       "cannot create listing 'sheet.lst': "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyswapRun run;
    // The KeyswapRun already holds a good catalogue at this point, so a case that writes
    // Keyswap.ri replaces it.
    c.prepare(run);
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.out);
    // Three checks work together here: one line has the prefix, the output starts with it and the
    // expected subject, and the last line is complete.
    EXPECT_EQ(diagnostic_lines(result.err), 1u) << result.err;
    EXPECT_EQ(result.err.rfind("keyswap: " + c.subject, 0), 0u) << result.err;
    EXPECT_TRUE(!result.err.empty() && result.err.back() == '\n') << result.err;
  }
}

TEST(Diagnostics, AStandardOutputThatCannotBeWrittenIsNamed) {
  KeyswapRun run;
  // The command line uses only exec, which is built into the shell, and the full path of the
  // binary. The fixed PATH keeps the caller's own out of the run.
  CommandOptions options{run.dir.root, {{"PATH", "/usr/bin:/bin"}}};
  // The shell opens /dev/full as standard output, and exec puts keyswap in the shell's place, so
  // the status and the message are keyswap's own. A run without arguments normally ends with 0, so
  // the 1 comes from the failed write alone.
  CommandResult result = run_command(
      "/bin/sh", {"-c", std::string("exec '") + KEYSWAP_BINARY + "' >/dev/full"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "keyswap: standard output: No space left on device\n");
}

}  // namespace
}  // namespace keyswap::testing
