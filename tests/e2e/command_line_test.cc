// Start-up and the choice of run, end to end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/keyswap_run.h"
#include "support/catalogue_bytes.h"
#include "support/files.h"

namespace keyswap::testing {
namespace {

// Runs the built command with few or unusual arguments and checks how it starts: which form the
// arguments choose, where the message catalogue is found, and what is printed when it is missing
// or incomplete. Most tests use a KeyswapRun, a working directory that already holds a catalogue,
// and change that catalogue or the environment before the run. Tests of a missing catalogue use a
// copy of the binary in an empty tree, since the built one could find a catalogue near itself.
// Standard output and standard error are checked apart.
const std::string LOAD_FAILURE = "\nError Loading Resource Image. ZOPRAX.RI";
// The program's own text and not the catalogue's: it is still printed when the catalogue holds no
// messages.
const std::string USAGE = "\nKEYSWAP <in file> <out file> <from dict> <to dict>";

// The standard error line for a count of arguments no form takes.
std::string count_line(int arguments) {
  return "keyswap: " + std::to_string(arguments) +
         " arguments; keyswap takes 4, 1 or none (see keyswap --help)\n";
}

TEST(CommandLine, ArgumentCounts) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string err;
  };
  // A run without arguments shows the usage and ends with status 0. The other counts here get the
  // catalogue's message on standard output, status 1 and a line with the count on standard error.
  const std::vector<Case> cases = {
      {{}, BANNER + USAGE, 0, ""},
      {{"a", "b"}, BANNER + BAD_ARGS, 1, count_line(2)},
      {{"a", "b", "c"}, BANNER + BAD_ARGS, 1, count_line(3)},
      {{"-a", "b", "c", "d", "e"}, BANNER + BAD_ARGS, 1, count_line(5)},
      {{"a", "b", "c", "d", "e", "f", "g"}, BANNER + BAD_ARGS, 1, count_line(7)},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.err, c.err);
    // The catalogue in the directory is not listed by files(), so an empty result means that the
    // run created nothing.
    EXPECT_TRUE(run.files().empty());
  }
}

// A copy of the built command in `dir`/bin, with no catalogue beside it
// or in a share/keyswap above it: only the current directory and PATH
// can lead it to one.
std::string lone_copy_of_keyswap(const TempDir& dir) {
  std::filesystem::create_directories(dir.path("bin"));
  std::filesystem::copy_file(KEYSWAP_BINARY, dir.path("bin/keyswap"));
  return dir.path("bin/keyswap");
}

TEST(CommandLine, CatalogueThatCannotBeLoadedIsTheOnlyOutput) {
  struct Case {
    std::string catalogue;  // empty: none
    std::string reason;     // what standard error says after "keyswap: "
  };
  // The explicit length keeps the zero byte at the end of the first damaged catalogue. That one
  // has a complete start with wrong content, while the other stops after two bytes.
  const std::vector<Case> cases = {
      {"", "Keyswap.ri: not found; tried Keyswap.ri, "},
      {std::string("\x9C\xAD\x02\x00", 4), "Keyswap.ri: not a message catalogue"},
      {std::string("\x9C\xAD", 2), "Keyswap.ri: ends inside its header"},
  };
  TempDir install;
  const std::string keyswap = lone_copy_of_keyswap(install);
  for (const Case& c : cases) {
    KeyswapRun run;
    if (c.catalogue.empty()) {
      // A new KeyswapRun comes with a catalogue, so the case without one has to delete it.
      std::remove(run.dir.path("Keyswap.ri").c_str());
    } else {
      run.file("Keyswap.ri", c.catalogue);
    }
    // The outcome is the same for no arguments, a full translation and --help, so the catalogue is
    // loaded before any of these is acted on.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-in", "out", "f", "t"},
          std::vector<std::string>{"--help"}}) {
      CommandResult result =
          run_command(keyswap, args, {run.dir.root, {{"PATH", UNSET}, {"LANG", UNSET}}});
      EXPECT_EQ(result.out, LOAD_FAILURE);
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err.rfind("keyswap: " + c.reason, 0), 0u) << result.err;
      // The first line end has to be the last byte, which means one line only. On empty output
      // both sides would wrap to the same value, so the check above is what rules that out.
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
    EXPECT_TRUE(run.files().empty());
  }
}

TEST(CommandLine, CatalogueNotFoundNamesEveryPlaceTried) {
  TempDir install;
  const std::string keyswap = lone_copy_of_keyswap(install);
  // The message names the resolved folder, so a temporary directory reached through a symbolic
  // link has to be resolved here as well.
  const std::string bin = std::filesystem::canonical(install.path("bin")).string();
  const std::string prefix = std::filesystem::path(bin).parent_path().string();
  TempDir work;
  // The language's folder is tried first: LANGUAGE's, unless the locale is
  // C, then the locale's.
  struct Case {
    std::map<std::string, std::string> locale;
    std::string language_folder;
  };
  // Country and modifier are dropped, so "de_AT@euro" gives "de/". From the list "fr_CH:de" only
  // "fr/" is tried. LANGUAGE counts for nothing when the locale is C, either set by LC_ALL or left
  // over because no locale variable is set.
  const std::vector<Case> cases = {
      {{{"LC_ALL", "de_AT@euro"}}, "de/"},
      {{{"LANGUAGE", "fr_CH:de"}, {"LANG", "de_DE.UTF-8"}}, "fr/"},
      {{{"LANGUAGE", "fr"}, {"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, ""},
      {{{"LANGUAGE", "fr"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.locale));
    std::map<std::string, std::string> environment = c.locale;
    environment["PATH"] = "/nowhere:/neither";
    // emplace leaves the names a case has set as they are and unsets the rest, so the locale of
    // whoever runs the tests cannot add a folder.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      environment.emplace(name, UNSET);
    }
    CommandResult result = run_command(keyswap, {}, {work.root, environment});
    EXPECT_EQ(result.out, LOAD_FAILURE);
    const std::string language_place =
        c.language_folder.empty() ? ""
                                  : prefix + "/share/keyswap/" + c.language_folder + "Keyswap.ri, ";
    // The whole value of PATH is tried first as a single folder joined with a backslash, then each
    // part between colons with a slash. The full comparison also fixes the order: current
    // directory, PATH, the language's folder, the shared folder, and last the binary's own.
    EXPECT_EQ(result.err,
              "keyswap: Keyswap.ri: not found; tried Keyswap.ri, "
              "/nowhere:/neither\\Keyswap.ri, /nowhere/Keyswap.ri, /neither/Keyswap.ri, " +
                  language_place + prefix + "/share/keyswap/Keyswap.ri, " + bin + "/Keyswap.ri\n");
  }
}

TEST(CommandLine, HelpAndVersion) {
  // Short texts make the layout visible: help joins its three texts with an empty line between
  // them. The catalogue leaves out the message for a missing input.
  const std::string help_catalogue = catalogue_bytes({{0x0200, "BANNER"},
                                                      {0x0302, "BAD-ARGS"},
                                                      {0x0400, "USAGE\nFORMS"},
                                                      {0x0401, "PLACES"},
                                                      {0x0402, "STATUSES"}});
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  // "--helpful" is read as the name of a worksheet to list. That file does not exist and this
  // catalogue has no message for it, so only the line end follows the banner.
  const std::vector<Case> cases = {
      {{"--help"}, "USAGE\nFORMS\n\nPLACES\n\nSTATUSES\n", 0},
      {{"--version"}, "keyswap " KEYSWAP_VERSION "\n", 0},
      // Only a lone option is one; anything else is read as before.
      {{"--help", "x"}, BANNER + BAD_ARGS, 1},
      {{"--version", "a", "b", "c", "d"}, BANNER + BAD_ARGS, 1},
      {{"--helpful"}, BANNER + "\n", 1},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    run.file("Keyswap.ri", help_catalogue);
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(run.files().empty());
  }
  // The version is the program's own: it needs no catalogue.
  TempDir install;
  CommandResult version =
      run_command(lone_copy_of_keyswap(install), {"--version"}, {install.root, {{"PATH", UNSET}}});
  EXPECT_EQ(version.out, "keyswap " KEYSWAP_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.err, "");
}

TEST(CommandLine, CatalogueFoundAlongPath) {
  KeyswapRun run;
  TempDir elsewhere;
  // Moved and not copied, so the current directory no longer has a catalogue and PATH is the only
  // way left to one.
  std::rename(run.dir.path("Keyswap.ri").c_str(), elsewhere.path("Keyswap.ri").c_str());
  // Mixes both separators, with the folder that counts placed last, after two that do not exist.
  run.environment["PATH"] = "/nonexistent;also-not-there:" + elsewhere.root;
  CommandResult result = run.run({});
  EXPECT_EQ(result.out, BANNER + USAGE);
  EXPECT_EQ(result.status, 0);
}

TEST(CommandLine, LoneTextArgument) {
  // Mostly an option mistyped: the line on standard error points at --help.
  for (const std::string arg : {"-absent.txt", "-h", "-help", "-X"}) {
    KeyswapRun run;
    CommandResult missing = run.run({arg});
    EXPECT_EQ(missing.out, BANNER + NO_INPUT) << arg;
    EXPECT_EQ(missing.status, 1) << arg;
    // The leading dash marks a text file and is not part of its name, so "-h" is reported as the
    // missing file 'h'.
    EXPECT_EQ(missing.err, "keyswap: cannot open input text '" + arg.substr(1) +
                               "': No such file or directory (see keyswap --help)\n");
  }
  // With the file present the count of arguments is what is wrong, so the message changes to the
  // bad-arguments one and standard error shows the full form.
  KeyswapRun run;
  run.file("in.txt", "text");
  CommandResult present = run.run({"-in.txt"});
  EXPECT_EQ(present.out, BANNER + BAD_ARGS);
  EXPECT_EQ(present.status, 1);
  EXPECT_EQ(present.err,
            "keyswap: in.txt: a text file is translated with keyswap -in.txt OUTPUT FROM-DICT "
            "TO-DICT (see keyswap --help)\n");
  EXPECT_EQ(run.files(), (std::map<std::string, std::string>{{"in.txt", "text"}}));
}

TEST(CommandLine, AbsentMessagesAreWrittenAsEmptyTexts) {
  // A catalogue may lack any group; such a message is an empty text, and the
  // run goes on exactly as with a complete catalogue: the line end before a
  // message is still written and the exit status is unchanged.
  struct Case {
    std::string catalogue;
    std::vector<std::string> args;
    std::string out;
    int status;
    std::string err;  // what standard error says, which no catalogue text changes
  };
  // Most of these bytes are zero, so the length is given; without it the string would end at the
  // first zero.
  const std::string no_groups("\x9C\xAD\x01\x00\x01\x00\x01\x00\x00\x00", 10);
  // Each case lacks at least one message its run would print. Without the bad-arguments text, for
  // instance, only "\n" is left of it, while the status and the line on standard error stay the
  // same.
  const std::vector<Case> cases = {
      {no_groups, {}, USAGE, 0, ""},
      {no_groups, {"a", "b"}, "\n", 1, count_line(2)},
      {catalogue_bytes({{0x0302, "BAD-ARGS"}}), {}, USAGE, 0, ""},
      {catalogue_bytes({{0x0302, "BAD-ARGS"}}), {"a", "b"}, BAD_ARGS, 1, count_line(2)},
      {catalogue_bytes({{0x0200, "BANNER"}}), {"a", "b"}, BANNER + "\n", 1, count_line(2)},
      {catalogue_bytes({{0x0200, "BANNER"}}),
       {"-absent", "o", "f", "t"},
       BANNER + "\n",
       1,
       "keyswap: cannot open input text 'absent': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    KeyswapRun run;
    run.file("Keyswap.ri", c.catalogue);
    CommandResult result = run.run(c.args);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_EQ(result.err, c.err) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace keyswap::testing
