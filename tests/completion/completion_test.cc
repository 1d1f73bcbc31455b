// The completion of the four programs as bash runs it (the function called
// with COMP_WORDS and COMP_CWORD set, COMPREPLY read back), fish's answers
// to `complete -C`, and zsh's matches at a tab typed in an interactive zsh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace keyswap::testing {
namespace {

// Where the shell `program` is on PATH, or empty.
std::string found(const char* program) {
  // `command -v` is built into the shell, so it has to go through sh. It fails when the program is
  // absent, which gives the empty string the tests skip on; otherwise the line end is stripped so
  // that the path can be run as it is.
  const CommandResult result = run_command("/bin/sh", {"-c", "command -v " + std::string(program)});
  std::string path = result.status == 0 ? result.out : "";
  while (path.ends_with('\n')) path.pop_back();
  return path;
}

// A set makes the comparisons independent of the order in which a shell lists its offers, and of
// repeats. An empty line becomes an empty entry, which the bash and zsh helpers remove.
std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

// A folder with a file of each kind the completion tells apart.
struct Folder {
  TempDir dir;
  // The folder sub has to exist before sub/b.wsf can be written, so it is made when the loop
  // reaches that name. The files are empty: a completion can tell them apart only by their names.
  Folder() {
    for (const char* name : {"en.dic", "de.dic", "a.wsf", "notes.txt", "sub/b.wsf", "list.csv"}) {
      const std::string path = dir.path(name);
      if (std::string(name).starts_with("sub/")) {
        EXPECT_EQ(std::system(("mkdir -p '" + dir.path("sub") + "'").c_str()), 0);
      }
      write_file(path, "");
    }
  }
};

// What bash's completion of `words` (the last being completed) offers.
std::set<std::string> bash_completes(const Folder& folder, const std::string& program,
                                     const std::vector<std::string>& words) {
  // The quotes keep an empty last word as an array element of its own, which is how bash presents
  // a tab after a blank. The words must not contain single quotes themselves.
  std::string array;
  for (const std::string& word : words) array += " '" + word + "'";
  std::string function = program;
  // The function is named after the program, with underscores for dashes and one in front:
  // keyswap-batch is completed by _keyswap_batch.
  for (char& c : function) c = c == '-' ? '_' : c;
  function.insert(function.begin(), '_');
  // COMP_CWORD is the index of the last word: for keyswap-batch -o out "" the array has four
  // elements, so it is 3. The semicolon before printf lets the offers be printed even when the
  // completion function returns nonzero, and the script's status is then that of printf.
  const std::string script = "source '" + std::string(COMPLETION_DIR) + "/bash/" + program +
                             "' && COMP_WORDS=(" + program + array +
                             ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && " + function +
                             " 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"";
  CommandOptions options;
  // File names are completed relative to the working directory, so bash has to run inside the
  // folder for "en.dic" to be offered.
  options.directory = folder.dir.root;
  const CommandResult result =
      run_command(found("bash"), {"--norc", "--noprofile", "-c", script}, options);
  EXPECT_EQ(result.status, 0) << result.err;
  std::set<std::string> offered = lines_of(result.out);
  // With COMPREPLY empty, printf still writes one line end, which would otherwise count as an
  // offer.
  offered.erase("");
  return offered;
}

using Offered = std::set<std::string>;

TEST(BashCompletion, OffersOptionsValuesAndFilesByKind) {
  if (found("bash").empty()) GTEST_SKIP() << "bash is not installed (apt-get install bash)";
  Folder folder;
  struct Case {
    const char* program;
    std::vector<std::string> words;
    Offered offered;
  };
  // Bash breaks words at "=" by default, so --progress=a arrives as the three words "--progress",
  // "=" and "a", and only the value is offered. The file cases depend on position: "out" is the
  // value of -o and is not counted, the first two files are the dictionaries, and worksheets
  // follow, or text files once --text is given.
  const Case cases[] = {
      {"keyswap-batch", {"--rep"}, {"--report=", "--report-format="}},
      {"keyswap-batch", {"--progress", "=", "a"}, {"auto", "always"}},
      {"keyswap-batch", {"--report-format", "="}, {"tsv", "jsonl"}},
      {"keyswap-batch", {"--backup", "=", "n"}, {"none", "numbered", "nil", "never"}},
      {"keyswap-batch", {"-o", ""}, {"sub"}},
      {"keyswap-batch", {"-o", "out", ""}, {"en.dic", "de.dic", "sub"}},
      {"keyswap-batch", {"-o", "out", "en.dic", "--keep-case", "de.dic", ""}, {"a.wsf", "sub"}},
      {"keyswap-batch", {"-n", "--text", "en.dic", "de.dic", "n"}, {"notes.txt"}},
      {"keyswap-batch", {"-j", "4", "--report", "=", "r", "en.dic", "de.dic", "s"}, {"sub"}},
      {"keyswap-dict", {"r"}, {"roundtrip"}},
      {"keyswap-dict",
       {"roundtrip", "--"},
       {"--tsv", "--text", "--charset=", "--keep-case", "--skip-quoted", "--help"}},
      {"keyswap-dict", {"roundtrip", "en.dic", "de.dic", ""}, {"a.wsf", "sub"}},
      {"keyswap-dict", {"roundtrip", "--charset", "=", ""}, {"850", "437", "1252", "none"}},
      {"keyswap-dict", {"roundtrip", "--text", "en.dic", "de.dic", "n"}, {"notes.txt"}},
      {"keyswap-dict", {"import", "--charset", "=", ""}, {"850", "437", "1252", "none"}},
      {"keyswap-dict", {"import", ""}, {"list.csv", "sub"}},
      {"keyswap-dict", {"preview", "--color", "=", "n"}, {"never"}},
      {"keyswap", {""}, {"a.wsf", "sub"}},
      {"keyswap", {"a.wsf", "out.wsf", "e"}, {"en.dic"}},
      {"keyswap-catalogue", {"c"}, {"compile", "check"}},
  };
  for (const Case& c : cases) {
    std::string shown = c.program;
    for (const std::string& word : c.words) shown += " " + word;
    // The sets must be equal, so an offer too many fails as well as one that is lacking.
    EXPECT_EQ(bash_completes(folder, c.program, c.words), c.offered) << shown;
  }
}

// Every long option keyswap-batch's help names is offered, so the two
// cannot drift apart.
TEST(BashCompletion, OffersEveryOptionTheBatchHelpNames) {
  if (found("bash").empty()) GTEST_SKIP() << "bash is not installed (apt-get install bash)";
  Folder folder;
  const CommandResult help = run_command(KEYSWAP_BATCH_BINARY, {"--help"});
  const Offered offered = bash_completes(folder, "keyswap-batch", {"--"});
  const std::regex option("--[a-z][a-z-]*");
  // The pattern stops before "=", so an option that takes a value is found without it, while bash
  // offers it as "--report-format=". Hence the two spellings accepted below.
  for (auto at = std::sregex_iterator(help.out.begin(), help.out.end(), option);
       at != std::sregex_iterator(); ++at) {
    const std::string name = at->str();
    EXPECT_TRUE(offered.contains(name) || offered.contains(name + "="))
        << name << " is not completed";
  }
}

// Every long option the usage lines of keyswap-dict's help give a command
// is offered after that command.
TEST(BashCompletion, OffersEveryOptionTheDictUsageGivesEachCommand) {
  if (found("bash").empty()) GTEST_SKIP() << "bash is not installed (apt-get install bash)";
  Folder folder;
  const CommandResult help = run_command(KEYSWAP_DICT_BINARY, {"--help"});
  const std::regex command_named("keyswap-dict (\\S+)");
  const std::regex option("--[a-z][a-z-]*");
  std::map<std::string, std::set<std::string>> given;  // options by command
  std::string command;
  // Only the usage lines, up to the first empty line, are read; the option descriptions after it
  // belong to no single command. Without an empty line find gives npos and the whole help is
  // taken.
  std::istringstream usage(help.out.substr(0, help.out.find("\n\n")));
  for (std::string line; std::getline(usage, line);) {
    std::smatch named;
    if (std::regex_search(line, named, command_named)) {
      // A usage line such as "keyswap-dict --help" names an option where a command would stand.
      // Clearing the command keeps its options from being credited to the command before it.
      command = named[1].str().starts_with("-") ? "" : named[1].str();
    }
    // A line that does not name the program continues the usage above it, so command keeps its
    // value from one line to the next.
    if (command.empty()) continue;
    for (auto at = std::sregex_iterator(line.begin(), line.end(), option);
         at != std::sregex_iterator(); ++at) {
      given[command].insert(at->str());
    }
  }
  // Were the usage laid out differently, the map could stay empty and the loop below would pass
  // without testing anything.
  EXPECT_TRUE(given.contains("roundtrip")) << help.out;
  for (const auto& [name, options] : given) {
    const Offered offered = bash_completes(folder, "keyswap-dict", {name, "--"});
    for (const std::string& option_name : options) {
      EXPECT_TRUE(offered.contains(option_name) || offered.contains(option_name + "="))
          << name << " " << option_name << " is not completed";
    }
  }
}

TEST(FishCompletion, OffersOptionValuesAndCommands) {
  if (found("fish").empty()) GTEST_SKIP() << "fish is not installed (apt-get install fish)";
  Folder folder;
  // Fish writes a candidate, a tab and its description on one line, and the whole line is
  // compared. Rewording a description in the fish file therefore means changing it here too.
  struct Case {
    const char* program;
    const char* line;
    const char* offered;  // one of the lines fish writes
  };
  const Case cases[] = {
      {"keyswap-batch", "keyswap-batch --report-format ", "jsonl\tThe report format"},
      {"keyswap-batch", "keyswap-batch -o out ", "en.dic"},
      {"keyswap-dict", "keyswap-dict ro", "roundtrip\tList labels that do not come back"},
      {"keyswap-dict", "keyswap-dict roundtrip --t", "--tsv\tTab-separated tables"},
      {"keyswap-dict", "keyswap-dict roundtrip --charset ",
       "1252\tThe code page of the dictionaries and texts"},
      {"keyswap-catalogue", "keyswap-catalogue co",
       "compile\tWrite the catalogue for a message source"},
      {"keyswap", "keyswap a.wsf out.wsf ", "en.dic"},
  };
  for (const Case& c : cases) {
    // A line that ends in a blank asks for the next, still empty word; one that does not asks for
    // the rest of its last word, as in "ro" for roundtrip.
    const std::string script = "source '" + std::string(COMPLETION_DIR) + "/fish/" + c.program +
                               ".fish'; complete -C '" + c.line + "'";
    CommandOptions options;
    options.directory = folder.dir.root;
    const CommandResult result = run_command(found("fish"), {"--no-config", "-c", script}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(lines_of(result.out).contains(c.offered)) << c.line << " gave\n" << result.out;
  }
}

// What zsh's completion of `line` offers, typed at an interactive zsh
// whose completion system loads the project's functions.
std::set<std::string> zsh_completes(const Folder& folder, const std::string& line) {
  // The file is passed to the zsh script and read back after the run; creating it first leaves
  // something to read even if no match is recorded. It lies in the folder being completed, so it
  // may turn up among the offers.
  const std::string out = folder.dir.path("zsh-offered");
  write_file(out, "");
  CommandOptions options;
  options.directory = folder.dir.root;
  // A completion that never returns would leave the pseudo-terminal
  // waiting: the shell is given a minute.
  const CommandResult result = run_command(
      found("timeout"),
      {"60", found("zsh"), "-f", std::string(COMPLETION_TESTS_DIR) + "/zsh_completes.zsh",
       std::string(COMPLETION_DIR) + "/zsh", out, line},
      options);
  // timeout exits with a nonzero status when the minute is up, so a hanging completion fails here.
  EXPECT_EQ(result.status, 0) << result.err;
  std::set<std::string> offered = lines_of(read_file(out));
  offered.erase("");
  return offered;
}

TEST(ZshCompletion, OffersOptionsValuesAndFilesByKind) {
  if (found("zsh").empty()) GTEST_SKIP() << "zsh is not installed (apt-get install zsh)";
  Folder folder;
  struct Case {
    const char* line;
    Offered offered;      // each of these is offered
    Offered not_offered;  // and none of these
  };
  // The line is typed as a whole, so "=" needs no splitting as it does for bash, and long options
  // are offered without a trailing "=". Only the words named are looked for, because other matches
  // may be offered beside them.
  const Case cases[] = {
      {"keyswap-batch --report-format=", {"tsv", "jsonl"}, {}},
      {"keyswap-batch --progress=", {"auto", "always", "never"}, {}},
      {"keyswap-batch --rep", {"--report", "--report-format"}, {"--progress"}},
      {"keyswap-batch -o out ", {"en.dic", "de.dic"}, {"a.wsf", "notes.txt"}},
      {"keyswap-batch -o out en.dic de.dic ", {"a.wsf"}, {"en.dic", "notes.txt"}},
      {"keyswap-dict ro", {"roundtrip"}, {"preview"}},
      {"keyswap-dict roundtrip --t", {"--tsv", "--text"}, {}},
      {"keyswap-dict roundtrip --charset=", {"850", "437", "1252", "none"}, {}},
      {"keyswap-dict export --he", {"--header"}, {}},
      {"keyswap-catalogue co", {"compile"}, {}},
      {"keyswap ", {"a.wsf"}, {"en.dic"}},
  };
  for (const Case& c : cases) {
    const Offered offered = zsh_completes(folder, c.line);
    for (const std::string& word : c.offered) {
      EXPECT_TRUE(offered.contains(word)) << "'" << c.line << "' does not offer " << word;
    }
    for (const std::string& word : c.not_offered) {
      EXPECT_FALSE(offered.contains(word)) << "'" << c.line << "' offers " << word;
    }
  }
}

TEST(ZshCompletion, EveryFileIsACompletionFunctionZshReads) {
  if (found("zsh").empty()) GTEST_SKIP() << "zsh is not installed (apt-get install zsh)";
  for (const char* program : {"keyswap", "keyswap-batch", "keyswap-dict", "keyswap-catalogue"}) {
    const std::string file = std::string(COMPLETION_DIR) + "/zsh/_" + program;
    // Zsh's completion system reads the first line of a file to learn which command it completes,
    // so the tag must stand before anything else.
    EXPECT_TRUE(read_file(file).starts_with("#compdef " + std::string(program) + "\n")) << file;
    // -n parses the file without running it, which finds syntax errors without the completion
    // system being loaded.
    const CommandResult result = run_command(found("zsh"), {"-n", file});
    EXPECT_EQ(result.status, 0) << file << ": " << result.err;
  }
}

}  // namespace
}  // namespace keyswap::testing
