// Every program's messages under a German locale: each run's standard
// error (and the companions' help and findings) holds none of the English
// texts of the message template, and reads otherwise than the same run's in
// English. keyswap's standard output stays the catalogue's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"

namespace keyswap::testing {
namespace {

// Whether `piece` holds three words or more (runs of letters, with at most
// a punctuation mark behind): an option, a program's name or a lone keyword
// the German text quotes as it stands does not count.
bool reads_as_words(const std::string& piece) {
  std::istringstream tokens(piece);
  int words = 0;
  for (std::string token; tokens >> token;) {
    while (!token.empty() && std::ispunct(static_cast<unsigned char>(token.back())) != 0) {
      token.pop_back();
    }
    const bool word = !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
      return std::isalpha(static_cast<unsigned char>(c)) != 0;
    });
    words += word ? 1 : 0;
  }
  return words >= 3;
}

// The English texts of the template, cut at their format directives,
// escapes and quotes into the stretches a run shows as they stand, trimmed;
// only those that read as words count.
std::vector<std::string> english_phrases() {
  std::ifstream pot(KEYSWAP_SOURCE_DIR "/po/keyswap.pot");
  std::stringstream whole;
  whole << pot.rdbuf();
  std::vector<std::string> phrases;
  std::string current;
  bool in_msgid = false;
  auto add_pieces = [&phrases](const std::string& text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      const bool cut = i == text.size() || text[i] == '%' || text[i] == '\\' || text[i] == '"' ||
                       text[i] == '\'';
      if (!cut) continue;
      const std::string_view piece = std::string_view(text).substr(from, i - from);
      const std::size_t first = piece.find_first_not_of(' ');
      const std::size_t last = piece.find_last_not_of(' ');
      if (first != std::string_view::npos && reads_as_words(std::string(piece))) {
        phrases.emplace_back(piece.substr(first, last - first + 1));
      }
      // Past the directive's or escape's next byte, and a position's digits.
      from = i + 2;
      while (from < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[from])) != 0 || text[from] == '$')) {
        ++from;
      }
      i = from - 1;
    }
  };
  std::string line;
  while (std::getline(whole, line)) {
    if (line.starts_with("msgid \"")) {
      in_msgid = true;
      current = line.substr(7, line.size() - 8);
    } else if (in_msgid && line.starts_with("\"")) {
      current += line.substr(1, line.size() - 2);
    } else if (in_msgid) {
      in_msgid = false;
      if (!current.empty()) add_pieces(current);
    }
  }
  return phrases;
}

struct MessageRun {
  std::string program;
  std::vector<std::string> args;
  bool check_stdout = false;  // the companions' help and findings
  std::string page = {};      // a file the run writes for a person, read too
};

CommandResult run_in(const TempDir& dir, const MessageRun& run, bool german) {
  CommandOptions options;
  options.directory = dir.root;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    options.environment[name] = UNSET;
  }
  if (german) {
    options.environment["LANGUAGE"] = "de";
    options.environment["LANG"] = "de_DE.UTF-8";
  } else {
    options.environment["LC_ALL"] = std::string(1, 'C');  // a literal trips a false GCC 12 warning
  }
  return run_command(std::string(KEYSWAP_BIN_DIR "/") + run.program, run.args, options);
}

TEST(GermanMessages, EveryProgramSpeaksGermanThroughout) {
  if (!file_exists(KEYSWAP_BIN_DIR "/../share/locale/de/LC_MESSAGES/keyswap.mo")) {
    GTEST_SKIP() << "no German messages were built: msgfmt is missing (apt-get install gettext)";
  }
  const std::vector<std::string> phrases = english_phrases();
  ASSERT_GT(phrases.size(), 100u);
  TempDir dir;
  write_file(dir.path("en.dic"), "copy\r\ncopy\r\n name\r\n");
  write_file(dir.path("de.dic"), "kopieren\r\nkopie\r\n");
  std::string many_copies = "'";
  for (int i = 0; i < 47; ++i) many_copies += "copy ";
  write_file(dir.path("long.wsf"),
             version_record(VERSION_4) + label_record(LABEL_V4, many_copies) + end_record());
  write_file(dir.path("cut.wsf"), version_record(VERSION_4) + record_header(LABEL_V4, 40));
  write_file(dir.path("v6.wsf"), version_record(VERSION_6) + end_record());
  std::filesystem::create_directory(dir.path("in"));
  write_file(dir.path("in/notes.txt"), "copy\r\n");
  write_file(dir.path("in/a.wsf"),
             version_record(VERSION_4) + label_record(LABEL_V4, "'copy") + end_record());
  write_file(dir.path("g.csv"), "from,to\r\n\"open,x\r\n");
  write_file(dir.path("bad.msg"), "0x0200 fine\nnot an id\n");

  const std::vector<MessageRun> runs = {
      {"keyswap", {"nosuch.wsf", "out.wsf", "en.dic", "de.dic"}},
      {"keyswap", {"a", "b"}},
      {"keyswap", {"-h"}},
      {"keyswap", {"long.wsf", "en.dic", "en.dic", "de.dic"}},
      {"keyswap", {"long.wsf", "out.wsf", "en.dic", "de.dic"}},
      {"keyswap", {"cut.wsf", "out.wsf", "en.dic", "de.dic"}},
      {"keyswap", {"v6.wsf", "out.wsf", "en.dic", "de.dic"}},
      {"keyswap", {"long.wsf", "out.wsf", "long.wsf", "de.dic"}},
      {"keyswap", {"long.wsf", "en.dic", "de.dic", "long.wsf"}},
      {"keyswap-batch", {"--help"}, true},
      {"keyswap-batch", {}},
      {"keyswap-batch", {"-o", "out", "-i", "en.dic", "de.dic", "in"}},
      {"keyswap-batch", {"-j", "0", "-n", "en.dic", "de.dic", "in"}},
      {"keyswap-batch", {"-n", "en.dic", "de.dic", "in", "long.wsf", "cut.wsf"}},
      {"keyswap-batch", {"-o", "in/out", "en.dic", "de.dic", "in"}},
      {"keyswap-batch", {"-n", "-b", "en.dic", "de.dic", "in"}},
      {"keyswap-batch", {"-n", "--shard=5/2", "en.dic", "de.dic", "in"}},
      {"keyswap-dict", {"--help"}, true},
      {"keyswap-dict", {"bogus"}},
      {"keyswap-dict", {"check", "en.dic", "de.dic"}, true},
      {"keyswap-dict", {"check", "en.dic"}},
      {"keyswap-dict",
       {"coverage", "--html=page.html", "en.dic", "de.dic", "long.wsf", "cut.wsf"},
       true,
       "page.html"},
      {"keyswap-dict", {"preview", "en.dic", "de.dic", "long.wsf"}, true},
      {"keyswap-dict", {"roundtrip", "en.dic", "de.dic", "long.wsf"}, true},
      {"keyswap-dict", {"extract", "en.dic", "de.dic", "long.wsf"}},
      {"keyswap-dict", {"coverage", "--fail-if-untranslated", "en.dic", "de.dic", "in"}, true},
      {"keyswap-dict", {"import", "g.csv", "f.dic", "t.dic"}},
      {"keyswap-dict", {"export", "en.dic", "de.dic", "en.dic"}},
      {"keyswap-catalogue", {"--help"}, true},
      {"keyswap-catalogue", {"bogus"}},
      {"keyswap-catalogue", {"decode", "nosuch"}},
      {"keyswap-catalogue", {"compile", "bad.msg", "out.ri"}},
      {"keyswap-catalogue", {"check"}},
  };
  for (const MessageRun& run : runs) {
    std::string what = run.program;
    for (const std::string& arg : run.args) what += " " + arg;
    const CommandResult english = run_in(dir, run, false);
    const CommandResult german = run_in(dir, run, true);
    EXPECT_EQ(german.status, english.status) << what;
    ASSERT_FALSE(german.err.empty() && !run.check_stdout) << what;
    std::string shown = german.err;
    if (run.check_stdout) shown += german.out;
    if (!run.page.empty()) {
      const std::string page = read_file(dir.path(run.page));
      EXPECT_NE(page.find("<html lang=\"de\">"), std::string::npos) << what;
      shown += page;
    }
    for (const std::string& phrase : phrases) {
      EXPECT_EQ(shown.find(phrase), std::string::npos)
          << what << ": English left: \"" << phrase << "\" in\n"
          << shown;
    }
    EXPECT_NE(german.err + german.out, english.err + english.out) << what;
  }
}

}  // namespace
}  // namespace keyswap::testing
