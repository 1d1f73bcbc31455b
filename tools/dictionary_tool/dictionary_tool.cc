// keyswap-dict: checks a pair of dictionary files for what makes a
// translation go wrong without a word, measures how a dictionary covers
// real worksheets and text files, and previews what a translation would
// change. It loads, searches and walks through the very libraries keyswap
// runs, so what it reports is what a translation does. It writes no file.
// Exit status 0 on success, 1 when `check` finds something, 2 for a usage
// error or a file that cannot be used.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/coverage.h"
#include "dictionary_tool/dictionary_checks.h"
#include "dictionary_tool/input_files.h"
#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/preview.h"
#include "platform/file.h"
#include "platform/text_reader.h"

#ifndef KEYSWAP_VERSION
#define KEYSWAP_VERSION "unknown"
#endif

namespace keyswap {
namespace {

constexpr int EXIT_FOUND = 1;
constexpr int EXIT_TROUBLE = 2;

constexpr std::string_view USAGE =
    "usage: keyswap-dict check [-q] [--charset=850] FROM TO\n"
    "       keyswap-dict coverage [--tsv] FROM TO FILE...\n"
    "       keyswap-dict preview FROM TO WORKSHEET\n"
    "       keyswap-dict --help | --version\n"
    "\n"
    "  check     report what in the dictionaries FROM and TO makes a translation go\n"
    "            wrong, as FILE:LINE: warning: ... lines (exit status 1 if any)\n"
    "  coverage  translate each FILE without writing it (a worksheet, or -NAME for\n"
    "            the text file NAME) and report labels changed, replacements per\n"
    "            keyword, keywords never used, words no keyword covers and labels\n"
    "            longer than their worksheet allows\n"
    "  preview   show each label of WORKSHEET that a translation would change,\n"
    "            with the replaced keywords marked [old\xE2\x86\x92new]\n"
    "\n"
    "  -q              print only the number of findings\n"
    "  --charset=850   the dictionary is meant for version-4 worksheets, whose\n"
    "                  labels are matched in PC code page 850\n"
    "  --tsv           tab-separated tables with a header line each\n"
    "Options come right after the command. Nothing is ever written to a file.\n";

void say(std::string_view subject, std::string_view reason) {
  std::string line = "keyswap-dict: ";
  if (!subject.empty()) line.append(subject).append(": ");
  line.append(reason) += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int usage_error(std::string_view complaint) {
  say("", complaint);
  std::fwrite(USAGE.data(), 1, USAGE.size(), stderr);
  return EXIT_TROUBLE;
}

int finish_output(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    say("standard output", "cannot be written");
    return EXIT_TROUBLE;
  }
  return status;
}

// The command's options (those that come first, as the command takes them)
// and its operands.
struct Arguments {
  bool quiet = false;
  bool tsv = false;
  DictionaryCharset charset = DictionaryCharset::unknown;
  std::vector<std::string> operands;
  std::string error;  // a usage error, or empty
};

Arguments parse_arguments(std::string_view command, int argc, char** argv) {
  Arguments parsed;
  int at = 2;
  for (; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--") {
      ++at;
      break;
    }
    if (command == "check" && (argument == "-q" || argument == "--quiet")) {
      parsed.quiet = true;
    } else if (command == "check" && argument.starts_with("--charset=")) {
      if (argument != "--charset=850") {
        parsed.error = "unknown character set '" + std::string(argument.substr(10)) +
                       "' (850 is the one there is)";
      }
      parsed.charset = DictionaryCharset::pc850;
    } else if (command == "coverage" && argument == "--tsv") {
      parsed.tsv = true;
    } else if (argument.size() > 1 && argument[0] == '-' &&
               (command != "coverage" || argument.starts_with("--"))) {
      parsed.error = std::string(command) + " has no option '" + std::string(argument) + "'";
    } else {
      break;
    }
  }
  for (; at < argc; ++at) parsed.operands.emplace_back(argv[at]);
  return parsed;
}

// A dictionary file read whole, once: pipes and devices serve as well as
// regular files, and every later reading is of these bytes.
struct DictionaryFile {
  std::string name;
  std::string bytes;
  std::string fault;  // why it cannot serve as a dictionary, or empty
};

DictionaryFile read_dictionary(const std::string& name) {
  DictionaryFile file{name, {}, {}};
  file.fault = read_dictionary_file(name.c_str(), file.bytes);
  if (!file.fault.empty()) say(name, file.fault);
  return file;
}

// Reads the lines of a dictionary file that can serve as one; reports and
// returns false when it cannot.
bool read_checked_lines(DictionaryFile& file, DictionaryLines& lines) {
  if (!file.fault.empty()) return false;
  FilePtr stream = memory_stream(file.bytes);
  if (!stream || !read_dictionary_lines(stream.get(), lines)) {
    say(file.name, "cannot be read");
    return false;
  }
  return true;
}

// The entries as keyswap reads them, in dictionary-line order.
std::vector<DictEntry> read_entries(DictionaryFile& from_file, DictionaryFile& to_file) {
  std::vector<DictEntry> entries;
  FilePtr from = memory_stream(from_file.bytes);
  FilePtr to = memory_stream(to_file.bytes);
  if (!from || !to) return entries;
  TextReader from_reader = make_text_reader(from.get());
  TextReader to_reader = make_text_reader(to.get());
  DictEntry entry;
  while (read_dict_entry(from_reader, to_reader, entry)) entries.push_back(std::move(entry));
  return entries;
}

int check_command(const Arguments& arguments) {
  if (arguments.operands.size() != 2) return usage_error("check takes a FROM and a TO dictionary");
  const std::string& from_name = arguments.operands[0];
  const std::string& to_name = arguments.operands[1];
  DictionaryFile from_file = read_dictionary(from_name);
  DictionaryFile to_file = read_dictionary(to_name);
  DictionaryLines from;
  DictionaryLines to;
  const bool from_read = read_checked_lines(from_file, from);
  const bool to_read = read_checked_lines(to_file, to);
  std::vector<Finding> findings;
  if (from_read) findings = check_lines(DictionaryRole::from, from, arguments.charset);
  if (to_read) {
    std::vector<Finding> more = check_lines(DictionaryRole::to, to, arguments.charset);
    findings.insert(findings.end(), more.begin(), more.end());
  }
  if (from_read && to_read) {
    std::vector<Finding> more = check_pairs(from, to, read_entries(from_file, to_file));
    findings.insert(findings.end(), more.begin(), more.end());
  }
  sort_findings(findings);
  if (arguments.quiet) {
    std::printf("%zu\n", findings.size());
  } else {
    for (const Finding& finding : findings) {
      const std::string line = (finding.file == DictionaryRole::from ? from_name : to_name) + ":" +
                               std::to_string(finding.line) +
                               (finding.error ? ": error: " : ": warning: ") + finding.text + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  }
  int status = findings.empty() ? 0 : EXIT_FOUND;
  if (!from_read || !to_read) status = EXIT_TROUBLE;
  return finish_output(status);
}

// Loads the dictionary pair; reports and returns false when either file
// cannot serve as a dictionary.
bool load_checked_dictionary(const std::string& from_name, const std::string& to_name,
                             NumberedDictionary& numbered) {
  DictionaryFile from_file = read_dictionary(from_name);
  DictionaryFile to_file = read_dictionary(to_name);
  if (!from_file.fault.empty() || !to_file.fault.empty()) return false;
  FilePtr from = memory_stream(from_file.bytes);
  FilePtr to = memory_stream(to_file.bytes);
  if (!from || !to) {
    say(from ? to_name : from_name, "cannot be read");
    return false;
  }
  load_numbered_dictionary(numbered, from.get(), to.get());
  return true;
}

int coverage_command(const Arguments& arguments) {
  if (arguments.operands.size() < 3) {
    return usage_error("coverage takes a FROM and a TO dictionary and at least one FILE");
  }
  NumberedDictionary numbered;
  if (!load_checked_dictionary(arguments.operands[0], arguments.operands[1], numbered)) {
    return EXIT_TROUBLE;
  }
  Coverage coverage = start_coverage(numbered);
  int status = 0;
  for (std::size_t i = 2; i < arguments.operands.size(); ++i) {
    cover_input(coverage, numbered, arguments.operands[i]);
    const FileCoverage& file = coverage.files.back();
    if (!file.fault.empty()) {
      say(input_file_name(file.name), file.fault);
      status = EXIT_TROUBLE;
    }
  }
  write_coverage(stdout, coverage, numbered, arguments.tsv);
  return finish_output(status);
}

int preview_command(const Arguments& arguments) {
  if (arguments.operands.size() != 3) {
    return usage_error("preview takes a FROM and a TO dictionary and one WORKSHEET");
  }
  NumberedDictionary numbered;
  if (!load_checked_dictionary(arguments.operands[0], arguments.operands[1], numbered)) {
    return EXIT_TROUBLE;
  }
  InputWalk walk;
  std::string fault = open_input_walk(arguments.operands[2], walk);
  if (fault.empty()) {
    write_preview(
        stdout, walk, numbered.search,
        preview_style(::isatty(STDOUT_FILENO) == 1, std::getenv("NO_COLOR"), std::getenv("TERM")));
    fault = walk.fault;
  }
  if (!fault.empty()) {
    say(walk.name, fault);
    return finish_output(EXIT_TROUBLE);
  }
  return finish_output(0);
}

int run(int argc, char** argv) {
  if (argc < 2) return usage_error("no command given");
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fwrite(USAGE.data(), 1, USAGE.size(), stdout);
    return finish_output(0);
  }
  if (command == "--version") {
    std::printf("keyswap-dict %s\n", KEYSWAP_VERSION);
    return finish_output(0);
  }
  if (command != "check" && command != "coverage" && command != "preview") {
    return usage_error("unknown command '" + std::string(command) + "'");
  }
  const Arguments arguments = parse_arguments(command, argc, argv);
  if (!arguments.error.empty()) return usage_error(arguments.error);
  if (command == "check") return check_command(arguments);
  if (command == "coverage") return coverage_command(arguments);
  return preview_command(arguments);
}

}  // namespace
}  // namespace keyswap

int main(int argc, char** argv) {
  try {
    return keyswap::run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("keyswap-dict: out of memory\n", stderr);
    return 2;
  }
}
