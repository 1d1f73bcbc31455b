// keyswap-dict: checks a pair of dictionary files for what makes a
// translation go wrong without a word, measures how a dictionary covers
// real worksheets and text files, and previews what a translation would
// change. It loads, searches and walks through the very libraries keyswap
// runs, so what it reports is what a translation does. It writes no file
// but what import, export and coverage --html are asked to write.
// Exit status 0 on success, 1 when `check` finds something, 2 for a usage
// error or a file that cannot be used.
#include "dictionary_tool/dictionary_tool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/localization.h"
#include "dictionary_tool/check_run.h"
#include "dictionary_tool/coverage.h"
#include "dictionary_tool/coverage_gate.h"
#include "dictionary_tool/coverage_html.h"
#include "dictionary_tool/dictionary_checks.h"
#include "dictionary_tool/dictionary_source.h"
#include "dictionary_tool/extract_command.h"
#include "dictionary_tool/glossary_command.h"
#include "dictionary_tool/input_files.h"
#include "dictionary_tool/input_list.h"
#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/preview.h"
#include "dictionary_tool/roundtrip.h"
#include "dictionary_tool/shown_text.h"
#include "dictionary_tool/written_files.h"
#include "fatal/diagnostic.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "platform/file.h"
#include "platform/text_reader.h"
#include "search/translation_rules.h"
#include "tool_options/tool_options.h"

#ifndef KEYSWAP_VERSION
// Applies when the build defines no KEYSWAP_VERSION; --version then prints "keyswap-dict unknown".
#define KEYSWAP_VERSION "unknown"
#endif

namespace keyswap {
namespace {

// The run worked and has something to tell: findings of check, a coverage gate that is not met, or
// labels lost in a roundtrip. It gives way to EXIT_TROUBLE when both apply, as results from files
// that were not fully read do not settle the question.
constexpr int EXIT_FOUND = 1;
// Covers usage errors, files that cannot be used and output that cannot be written. Once a command
// has set it, nothing later lowers it.
constexpr int EXIT_TROUBLE = 2;

// The name handed to point_to_help and to the option reader.
constexpr const char* PROGRAM = "keyswap-dict";

// to_localize marks the text for translation; the lookup happens in write_help, when the locale
// counts. The options named here are described a second time by the option tables below, so a
// change to one needs the other. In the arrow's bytes the last escape ends at the "n" of "new"
// because that is no hexadecimal digit; a word starting with a digit or a to f would be drawn into
// the escape and would need a string literal of its own.
constexpr std::string_view USAGE = to_localize(
    "usage: keyswap-dict check [-q] [--charset=CP] FROM TO\n"
    "       keyswap-dict coverage [--tsv] [--html=PAGE] [--text] [--charset=CP] [RULES]\n"
    "                             [--fail-under=PERCENT] [--fail-if-untranslated]\n"
    "                             FROM TO PATH...\n"
    "       keyswap-dict extract --format=xliff|po [--output=FILE] [--from-lang=LANG]\n"
    "                            [--to-lang=LANG] [--text] [--charset=CP] [RULES]\n"
    "                            FROM TO PATH...\n"
    "       keyswap-dict preview [--color=WHEN] [--text] [--charset=CP] [RULES]\n"
    "                            FROM TO PATH...\n"
    "       keyswap-dict roundtrip [--tsv] [--text] [--charset=CP] [RULES]\n"
    "                              FROM TO PATH...\n"
    "       keyswap-dict import [--charset=850|437|1252|none] [--columns=N,M]\n"
    "                           [--header|--no-header] [--from-lang=LANG]\n"
    "                           [--to-lang=LANG] [--replace] GLOSSARY FROM TO\n"
    "       keyswap-dict export [--charset=850|437|1252|none] [--header=FROM,TO]\n"
    "                           [--format=csv|tbx] FROM TO GLOSSARY\n"
    "       keyswap-dict --help | --version\n"
    "\n"
    "  check     report what in the dictionaries FROM and TO makes a translation go\n"
    "            wrong, as FILE:LINE: warning: ... lines (exit status 1 if any),\n"
    "            and notes on keywords that share a replacement\n"
    "  coverage  translate each file without writing it (a worksheet, -NAME for\n"
    "            the text file NAME, or a folder walked as keyswap-batch walks it)\n"
    "            and report labels changed and left (per file, with its state, and\n"
    "            in total), replacements per keyword, keywords never used, words no\n"
    "            keyword covers and labels longer than their worksheet allows\n"
    "  preview   show each label of each worksheet (by record and cell, or each\n"
    "            line of a text file -NAME) that a translation would change, with\n"
    "            the replaced keywords marked [old\xE2\x86\x92new]\n"
    "  extract   write the words coverage finds untranslated, each once with its\n"
    "            count and up to three labels it stands in, as an XLIFF 1.2\n"
    "            document or a PO template for a translator (standard output\n"
    "            unless --output names a file)\n"
    "  roundtrip translate each file there and back (FROM to TO, then TO to\n"
    "            FROM, in memory) and list each label or line that does not come\n"
    "            back as it was, with the translation and the way back (exit\n"
    "            status 1 if any; letter case counts only with --keep-case)\n"
    "  import    write the dictionaries FROM and TO (CR LF, in the code page) from\n"
    "            a UTF-8 CSV or TSV GLOSSARY or a TBX one (.tbx, or XML); a first\n"
    "            line naming the columns (source/target, from/to, en/de,\n"
    "            English/Deutsch, ...) is a CSV's header; nothing is written when a\n"
    "            term does not convert or no term pair is found (exit status 1).\n"
    "            A PO or XLIFF file (.po, .xlf, or XML with the root xliff), an\n"
    "            extract filled in, adds its translated words to FROM and TO\n"
    "  export    write FROM and TO as a UTF-8 CSV GLOSSARY with the header from,to\n"
    "            (or what --header=FROM,TO names), or with --format=tbx as a\n"
    "            TBX-Basic one\n"
    "\n"
    "  -q, --quiet     print only the number of findings\n"
    "  --charset=CP    the dictionaries' code page: 850, 437, 1252, or none for\n"
    "                  UTF-8 as it is. check: 850 says the dictionary is meant\n"
    "                  for version-4 worksheets, whose labels are matched in\n"
    "                  PC code page 850. coverage, preview and roundtrip show\n"
    "                  text in the reader's letters: a version-4 worksheet and\n"
    "                  the dictionaries used with it are in 850, other files in\n"
    "                  CP (UTF-8 without it). import and export: 850 is the\n"
    "                  default\n"
    "  --tsv           tab-separated tables with a header line each\n"
    "  --html=PAGE     coverage: also write the report as one self-contained web\n"
    "                  page\n"
    "  --text          coverage, preview, roundtrip: folders give every regular\n"
    "                  file as a text file, and every PATH is one\n"
    "  --fail-under=PERCENT  coverage: exit status 1 when fewer labels than\n"
    "                  this of those with anything to translate are changed\n"
    "  --fail-if-untranslated  coverage: exit status 1 when a label holds an\n"
    "                  untranslated word\n"
    "  --format=F      extract: xliff or po; export: csv (the default) or tbx\n"
    "  --output=FILE   extract: the file to write\n"
    "  --from-lang=LANG, --to-lang=LANG  the languages of the keywords and the\n"
    "                  replacements: a TBX import's (the first two the glossary\n"
    "                  holds unless given), a TBX export's and an extract's (en\n"
    "                  and de unless given)\n"
    "  --replace       import of a PO or XLIFF file: a translated word that is a\n"
    "                  keyword already takes the new replacement (else nothing is\n"
    "                  written and the conflict is reported)\n"
    "  --columns=N,M   import: the keyword and replacement columns (1,2)\n"
    "  --header, --no-header  import: the first line is, or is not, the header\n"
    "  --color=WHEN    mark the keywords in colour: auto (on a terminal), always,\n"
    "                  never\n"
    "RULES, for coverage, preview and roundtrip, as keyswap-batch takes them:\n"
    "  --keep-case     a replacement takes the case of the text it replaces:\n"
    "                  capitals for TOTAL, a capital first letter for Total\n"
    "  --skip-quoted   text between a pair of double quotes stays as it stands\n"
    "Options may stand anywhere after the command; \"--\" ends them. An argument\n"
    "-NAME of coverage, preview, roundtrip and extract always names the text\n"
    "file NAME; give a worksheet whose name begins with '-' as ./-NAME. A\n"
    "dictionary may have at most 64 MiB. Only import, export, extract --output\n"
    "and --html write files.\n");

// An empty subject gives the bare reason, for complaints that concern the command line or the run
// as a whole and not one file.
void say(std::string_view subject, std::string_view reason) {
  if (subject.empty()) {
    write_diagnostic(reason);
  } else {
    write_diagnostic(subject, reason);
  }
}

// Returns the exit status so that a command can complain and leave in one statement.
// parse_arguments ignores the value and returns false instead, which its caller turns into the
// same status.
int usage_error(std::string_view complaint) {
  say("", complaint);
  point_to_help(PROGRAM);
  return EXIT_TROUBLE;
}

// The last step of each command that has printed. Output is buffered, so a full disk or a closed
// pipe may show up no earlier than at this flush, while ferror still remembers a write that failed
// before it. Either replaces the status, even a 0 or a 1, because a script must not take a
// truncated report for a complete one.
int finish_output(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    say(localized("standard output"), localized("cannot be written"));
    return EXIT_TROUBLE;
  }
  return status;
}

// The command's options and operands.
struct Arguments {
  // check alone takes it: the count is printed in place of the findings.
  bool quiet = false;
  bool tsv = false;
  // The charset as the checks need it, set apart from `page`: it leaves `unknown` for
  // --charset=850 and no other value.
  DictionaryCharset charset = DictionaryCharset::unknown;
  // Empty when the option was not given. The commands fall back on CodePage::none then, but
  // coverage, extract and check also look at whether a value is there.
  std::optional<CodePage> page;               // --charset
  bool text = false;                          // --text
  WhenChoice colour = WhenChoice::automatic;  // --color: which preview marks to use
  bool help = false;
  std::string html;        // coverage --html=FILE: the page to write, or empty
  TranslationRules rules;  // coverage and preview: --keep-case, --skip-quoted
  CoverageGate gate;       // coverage: --fail-under, --fail-if-untranslated
  // Its format has to be named by the user; extract_command refuses to run while it is still
  // ExtractFormat::none.
  ExtractOptions extract;  // extract: --format, --output, the languages
  // In the order given: FROM, TO, then the PATHs. The commands check how many there are before
  // they index into it.
  std::vector<std::string> operands;
};

// Ids for options without a short letter. They start at 256, above any value of an unsigned char,
// so they cannot collide with a letter such as 'q', which is its own id in the same switch.
enum LongOnly {
  OPTION_CHARSET = 256,
  OPTION_TSV,
  OPTION_COLOR,
  OPTION_HELP,
  OPTION_HTML,
  OPTION_KEEP_CASE,
  OPTION_SKIP_QUOTED,
  OPTION_TEXT,
  OPTION_FAIL_UNDER,
  OPTION_FAIL_IF_UNTRANSLATED,
  OPTION_FORMAT,
  OPTION_OUTPUT,
  OPTION_FROM_LANG,
  OPTION_TO_LANG
};

// The row of nulls ends the table, here and in the tables below. "quiet" carries the id 'q', so
// the long and the short form end in the same case of parse_arguments.
constexpr option CHECK_OPTIONS[] = {{"quiet", no_argument, nullptr, 'q'},
                                    {"charset", required_argument, nullptr, OPTION_CHARSET},
                                    {"help", no_argument, nullptr, OPTION_HELP},
                                    {nullptr, 0, nullptr, 0}};
// The two gate options and --html belong to this table alone; another command given one of them
// does not find it in its own table.
constexpr option COVERAGE_OPTIONS[] = {
    {"tsv", no_argument, nullptr, OPTION_TSV},
    {"charset", required_argument, nullptr, OPTION_CHARSET},
    {"text", no_argument, nullptr, OPTION_TEXT},
    {"html", required_argument, nullptr, OPTION_HTML},
    {"keep-case", no_argument, nullptr, OPTION_KEEP_CASE},
    {"skip-quoted", no_argument, nullptr, OPTION_SKIP_QUOTED},
    {"fail-under", required_argument, nullptr, OPTION_FAIL_UNDER},
    {"fail-if-untranslated", no_argument, nullptr, OPTION_FAIL_IF_UNTRANSLATED},
    {"help", no_argument, nullptr, OPTION_HELP},
    {nullptr, 0, nullptr, 0}};
// That --format is required cannot be said in a table; extract_command checks it once the options
// are read.
constexpr option EXTRACT_OPTIONS[] = {{"format", required_argument, nullptr, OPTION_FORMAT},
                                      {"output", required_argument, nullptr, OPTION_OUTPUT},
                                      {"from-lang", required_argument, nullptr, OPTION_FROM_LANG},
                                      {"to-lang", required_argument, nullptr, OPTION_TO_LANG},
                                      {"charset", required_argument, nullptr, OPTION_CHARSET},
                                      {"text", no_argument, nullptr, OPTION_TEXT},
                                      {"keep-case", no_argument, nullptr, OPTION_KEEP_CASE},
                                      {"skip-quoted", no_argument, nullptr, OPTION_SKIP_QUOTED},
                                      {"help", no_argument, nullptr, OPTION_HELP},
                                      {nullptr, 0, nullptr, 0}};
// Takes the rules and display options of preview, with --tsv in place of the colour option.
constexpr option ROUNDTRIP_OPTIONS[] = {{"tsv", no_argument, nullptr, OPTION_TSV},
                                        {"charset", required_argument, nullptr, OPTION_CHARSET},
                                        {"text", no_argument, nullptr, OPTION_TEXT},
                                        {"keep-case", no_argument, nullptr, OPTION_KEEP_CASE},
                                        {"skip-quoted", no_argument, nullptr, OPTION_SKIP_QUOTED},
                                        {"help", no_argument, nullptr, OPTION_HELP},
                                        {nullptr, 0, nullptr, 0}};
// Both spellings of the colour option lead to one id. Their value is optional: a bare --color is
// read as "always" in parse_arguments.
constexpr option PREVIEW_OPTIONS[] = {{"color", optional_argument, nullptr, OPTION_COLOR},
                                      {"charset", required_argument, nullptr, OPTION_CHARSET},
                                      {"text", no_argument, nullptr, OPTION_TEXT},
                                      {"colour", optional_argument, nullptr, OPTION_COLOR},
                                      {"keep-case", no_argument, nullptr, OPTION_KEEP_CASE},
                                      {"skip-quoted", no_argument, nullptr, OPTION_SKIP_QUOTED},
                                      {"help", no_argument, nullptr, OPTION_HELP},
                                      {nullptr, 0, nullptr, 0}};

// Reads the command's options; false after a usage error has been told.
// check names no text files, so a "-x" there is an option; coverage and
// preview take "-NAME" as the text file NAME, wherever it stands.
bool parse_arguments(std::string_view command, int argc, char** argv, Arguments& parsed) {
  const bool check = command == "check";
  // The last branch takes whatever is left, so run_keyswap_dict has to refuse unknown commands
  // before it calls this. A new command with options of its own needs a branch here, or it
  // silently gets those of preview.
  const option* options = check                    ? CHECK_OPTIONS
                          : command == "coverage"  ? COVERAGE_OPTIONS
                          : command == "extract"   ? EXTRACT_OPTIONS
                          : command == "roundtrip" ? ROUNDTRIP_OPTIONS
                                                   : PREVIEW_OPTIONS;
  // Skips the program name and the command, which needs argc to be at least 2; run_keyswap_dict
  // has made sure of that. The last argument is true for the commands whose PATHs may be written
  // -NAME, and those have no short options.
  const ToolArguments given = read_tool_arguments(
      PROGRAM, std::vector<std::string>(argv + 2, argv + argc), check ? "q" : "", options, !check);
  if (given.failed) {
    point_to_help(PROGRAM);
    return false;
  }
  // A wrong value ends the loop at once. As --help is acted on after parsing, a line with both a
  // wrong value and --help gives the usage error, in whichever order they stand.
  for (const GivenOption& option : given.options) {
    switch (option.id) {
      case 'q': parsed.quiet = true; break;
      case OPTION_TSV: parsed.tsv = true; break;
      case OPTION_KEEP_CASE: parsed.rules.keep_case = true; break;
      case OPTION_SKIP_QUOTED: parsed.rules.skip_quoted = true; break;
      case OPTION_HELP: parsed.help = true; break;
      case OPTION_TEXT: parsed.text = true; break;
      case OPTION_FAIL_IF_UNTRANSLATED: parsed.gate.fail_if_untranslated = true; break;
      case OPTION_FAIL_UNDER:
        parsed.gate.fail_under = percentage_named(option.value);
        if (!parsed.gate.fail_under) {
          usage_error(localized_format("--fail-under takes a percentage from 0 to 100, not '%s'",
                                       {option.value}));
          return false;
        }
        break;
      case OPTION_FORMAT:
        if (!extract_format_named(option.value, parsed.extract)) {
          usage_error(localized_format("--format takes xliff or po, not '%s'", {option.value}));
          return false;
        }
        break;
      case OPTION_OUTPUT: parsed.extract.output = option.value; break;
      case OPTION_FROM_LANG: parsed.extract.languages.from = option.value; break;
      case OPTION_TO_LANG: parsed.extract.languages.to = option.value; break;
      case OPTION_HTML:
        // An empty name would look to coverage_command as if the option had not been given, and
        // the page would be left out without a word.
        if (option.value.empty()) {
          usage_error(localized("--html takes the name of the page to write"));
          return false;
        }
        parsed.html = option.value;
        break;
      case OPTION_CHARSET:
        // One option feeds two fields. `page` decides how bytes are decoded for display, whichever
        // code page is named; `charset` tells check which worksheets the dictionary is meant for.
        // With 437, for example, `page` is set and `charset` stays as it was.
        parsed.page = code_page_named(option.value);
        if (!parsed.page) {
          usage_error(localized_format("unknown character set '%s' (850, 437, 1252 or none)",
                                       {option.value}));
          return false;
        }
        if (*parsed.page == CodePage::cp850) parsed.charset = DictionaryCharset::pc850;
        break;
      case OPTION_COLOR:
        // has_value tells a bare --color from --color= with an empty value: the first means
        // "always", the second goes to read_when as it stands.
        if (!read_when(option.has_value ? option.value : "always", parsed.colour)) {
          usage_error(
              localized_format("--color takes auto, always or never, not '%s'", {option.value}));
          return false;
        }
        break;
      // An id that stands in an option table but has no case here would be accepted and do
      // nothing, so a new option needs both.
      default: break;
    }
  }
  // Their number is left to the commands, so that a command with --help and no operands still
  // prints the help.
  parsed.operands = given.operands;
  return true;
}

// Opens a dictionary file, reporting it when it cannot serve as one.
bool open_dictionary(const std::string& name, DictionarySource& source) {
  // An empty reason means success. On failure the source keeps the same reason in `fault`, which
  // is what gets printed.
  if (open_dictionary_source(name, source).empty()) return true;
  say(name, source.fault);
  return false;
}

// Prints the findings, or their number with -q, and turns the result into an exit status. The two
// sources close their files when the function returns.
int check_command(const Arguments& arguments) {
  if (arguments.operands.size() != 2)
    return usage_error(localized("check takes a FROM and a TO dictionary"));
  DictionarySource from;
  DictionarySource to;
  // Both files are opened before either result is looked at, so one run reports both names when
  // neither can be used.
  const bool from_opened = open_dictionary(arguments.operands[0], from);
  const bool to_opened = open_dictionary(arguments.operands[1], to);
  // Entries are quoted in the reader's letters when the code page is
  // known, every byte beyond ASCII escaped when it is not.
  const std::string charset = reader_of_locale().charset;
  const ShownText shown = arguments.page ? shown_text(*arguments.page, charset) : shown_ascii();
  // File names are not dictionary text, so they are shown without regard to --charset.
  const ShownText names = shown_text(CodePage::none, charset);
  const CheckReport report =
      run_check(from, to, arguments.charset, arguments.quiet, stdout, shown, names);
  // Opening reads no more than the head of a file, so a read error or the size limit further on
  // turns up while run_check goes through the lines.
  if (report.from_failed) say(from.name, from.fault);
  if (report.to_failed) say(to.name, to.fault);
  // The cast makes the argument fit %llu whatever integer type the count has.
  if (arguments.quiet) std::printf("%llu\n", static_cast<unsigned long long>(report.findings));
  int status = report.findings == 0 ? 0 : EXIT_FOUND;
  // Comes after the line above on purpose: with three findings and a dictionary that could not be
  // read to its end, the status is 2 and not 1.
  if (!from_opened || !to_opened || report.from_failed || report.to_failed) status = EXIT_TROUBLE;
  return finish_output(status);
}

// Reads the text of a dictionary that opened, reporting it when it fails.
bool read_dictionary_text(DictionarySource& source, std::string& text) {
  // The text goes up to a byte 0x1A or the end of the file and is held in memory whole, which the
  // size limit of DictionarySource keeps to 64 MiB.
  if (read_source_text(source, text)) return true;
  say(source.name, source.fault);
  return false;
}

// Loads the dictionary pair; reports and returns false when either file
// cannot serve as a dictionary.
bool load_checked_dictionary(const std::string& from_name, const std::string& to_name,
                             NumberedDictionary& numbered) {
  // Files go into memory before they are loaded. The from text is read through two streams below,
  // which a pipe, readable once, could not provide from its name.
  DictionarySource from_source;
  DictionarySource to_source;
  const bool from_opened = open_dictionary(from_name, from_source);
  const bool to_opened = open_dictionary(to_name, to_source);
  if (!from_opened || !to_opened) return false;
  std::string from_text;
  std::string to_text;
  // Stops at the first failure: the to text is not read once the from text has failed.
  if (!read_dictionary_text(from_source, from_text) || !read_dictionary_text(to_source, to_text)) {
    return false;
  }
  // The texts are declared before the streams, so they outlive them.
  FilePtr from = memory_stream(from_text);
  FilePtr to = memory_stream(to_text);
  // A second stream over the same text, with a read position of its own, since the loader gets the
  // from dictionary twice.
  FilePtr from_again = memory_stream(from_text);
  if (!from || !to || !from_again) {
    say(from ? to_name : from_name, localized("cannot be read"));
    return false;
  }
  load_numbered_dictionary(numbered, from.get(), to.get(), from_again.get());
  return true;
}

// Compares file names and not arguments: an operand -NAME stands for the file NAME, so each one
// goes through input_file_name first.
bool overwrites_an_input(const std::string& output, const std::vector<std::string>& operands) {
  std::vector<std::string> inputs;
  inputs.reserve(operands.size());
  for (const std::string& operand : operands) inputs.push_back(input_file_name(operand));
  return overwrites(output, inputs);
}

// The files the PATHs after the two dictionaries name, folders walked;
// a folder that cannot be read is reported.
std::vector<std::string> listed_inputs(const Arguments& arguments, int& status) {
  // Needs at least two operands; the commands that call this have refused fewer than three before.
  const std::vector<std::string> paths(arguments.operands.begin() + 2, arguments.operands.end());
  std::vector<std::string> inputs;
  // An entry that failed is told and skipped, and the others are still returned, so one unreadable
  // folder does not stop the run. `status` is raised to EXIT_TROUBLE or left alone, which lets the
  // caller go on adding its own failures. The strings can be moved out because the list belongs to
  // this loop.
  for (ListedInput& listed : list_inputs(paths, arguments.text)) {
    if (listed.fault.empty()) {
      inputs.push_back(std::move(listed.argument));
    } else {
      say(listed.argument, listed.fault);
      status = EXIT_TROUBLE;
    }
  }
  return inputs;
}

// Works in a fixed order: list the inputs, refuse a page that would replace one of them, load the
// dictionaries, cover file after file, then write the report, the page and last the verdict of the
// gate.
int coverage_command(const Arguments& arguments) {
  if (arguments.operands.size() < 3) {
    return usage_error(
        localized("coverage takes a FROM and a TO dictionary and at least one PATH"));
  }
  int status = 0;
  const std::vector<std::string> inputs = listed_inputs(arguments, status);
  // Holds the walked files and not the PATHs as given, so a page is also refused when it names a
  // file inside a folder that the walk found. This comes before any page is written.
  std::vector<std::string> read = {arguments.operands[0], arguments.operands[1]};
  read.insert(read.end(), inputs.begin(), inputs.end());
  if (!arguments.html.empty() && overwrites_an_input(arguments.html, read)) {
    say(arguments.html, localized("is a file the report reads; it is not overwritten"));
    return EXIT_TROUBLE;
  }
  NumberedDictionary numbered;
  if (!load_checked_dictionary(arguments.operands[0], arguments.operands[1], numbered)) {
    return EXIT_TROUBLE;
  }
  // The second member tells a page that was asked for from the fallback, which the first member
  // alone cannot when both are CodePage::none.
  Coverage coverage = start_coverage(
      numbered, CoveragePages{arguments.page.value_or(CodePage::none), arguments.page.has_value()});
  for (const std::string& input : inputs) {
    cover_input(coverage, numbered, input, arguments.rules);
    // Relies on cover_input having added one entry for this input at the end of the list, faults
    // included. A file with a fault is reported and the next one is still covered.
    const FileCoverage& file = coverage.files.back();
    if (!file.fault.empty()) {
      say(input_file_name(file.name), file.fault);
      status = EXIT_TROUBLE;
    }
  }
  const Reader reader = reader_of_locale();
  write_coverage(stdout, coverage, numbered, arguments.tsv, reader);
  // The page is built and written after the report has been printed, so a page that cannot be
  // written does not cost the user the report.
  if (!arguments.html.empty() &&
      !write_files({{arguments.html, coverage_html(coverage, numbered, reader), false}})) {
    status = EXIT_TROUBLE;
  }
  // The gate is told after the report, which is printed whatever it says.
  const std::string shut = gate_failure(arguments.gate, coverage.files);
  if (!shut.empty()) {
    // Standard output is buffered; without the flush the gate's message could appear above the
    // report on a terminal that shows both.
    std::fflush(stdout);
    say("", shut);
    // A trouble met earlier stays: with an unreadable file and a gate that is not met the status
    // is 2.
    if (status == 0) status = EXIT_FOUND;
  }
  return finish_output(status);
}

// Writes the untranslated words of the inputs as one document, to standard output or to the file
// --output names.
int extract_command(const Arguments& arguments) {
  if (arguments.operands.size() < 3) {
    return usage_error("extract takes a FROM and a TO dictionary and at least one PATH");
  }
  // The format has no default, so leaving out --format is a usage error like any other.
  if (arguments.extract.format == ExtractFormat::none) {
    return usage_error(localized("extract takes --format=xliff or --format=po"));
  }
  if (!arguments.extract.output.empty() &&
      overwrites_an_input(arguments.extract.output, arguments.operands)) {
    say(arguments.extract.output, localized("is a file the extract reads; it is not overwritten"));
    return EXIT_TROUBLE;
  }
  int status = 0;
  const std::vector<std::string> inputs = listed_inputs(arguments, status);
  NumberedDictionary numbered;
  if (!load_checked_dictionary(arguments.operands[0], arguments.operands[1], numbered)) {
    return EXIT_TROUBLE;
  }
  const CoveragePages pages{arguments.page.value_or(CodePage::none), arguments.page.has_value()};
  const UntranslatedWords words = untranslated_words(numbered, inputs, arguments.rules, pages);
  // Faults do not stop the extract: they are told here, the document is still written below, and
  // the status says that something was left out.
  for (const std::string& fault : words.faults) say("", fault);
  if (!words.faults.empty()) status = EXIT_TROUBLE;
  // The document is complete in memory before any of it goes out, so both destinations get the
  // same bytes.
  const std::string document = extract_document(words, arguments.extract, arguments.operands);
  if (arguments.extract.output.empty()) {
    // The result is not looked at here: a failed write leaves its mark on the stream, and
    // finish_output finds it.
    std::fwrite(document.data(), 1, document.size(), stdout);
  } else if (!write_files({{arguments.extract.output, document, false}})) {
    status = EXIT_TROUBLE;
  }
  return finish_output(status);
}

// How labels and lines are shown to the reader: a version-4 worksheet's in
// code page 850, every other file's in the code page --charset names
// (UTF-8 without it), decoded to `reader` with controls escaped, and
// backslashes as they are, as macros are full of them.
struct ShownLabels {
  ShownText text;
  ShownText worksheet;
};

ShownLabels shown_labels(const Arguments& arguments, std::string_view reader) {
  ShownLabels labels{shown_text(arguments.page.value_or(CodePage::none), reader),
                     shown_text(CodePage::cp850, reader)};
  // Concerns labels and lines alone. Names, and the entries check quotes, use a ShownText of their
  // own in which this setting is not touched.
  labels.text.double_backslash = false;
  labels.worksheet.double_backslash = false;
  return labels;
}

// Walks the inputs one after the other with the forward dictionary, prints the changes as it meets
// them and adds up the counts for a closing line.
int preview_command(const Arguments& arguments) {
  if (arguments.operands.size() < 3) {
    return usage_error(localized("preview takes a FROM and a TO dictionary and at least one PATH"));
  }
  int status = 0;
  const std::vector<std::string> inputs = listed_inputs(arguments, status);
  NumberedDictionary numbered;
  if (!load_checked_dictionary(arguments.operands[0], arguments.operands[1], numbered)) {
    return EXIT_TROUBLE;
  }
  // "always" marks in colour even when the output goes to a file or a pipe, and "never" leaves it
  // plain. For "auto" the choice is left to preview_style, which gets the terminal test and two
  // environment variables; getenv gives null for one that is not set.
  PreviewStyle style =
      arguments.colour == WhenChoice::always ? PreviewStyle::colour : PreviewStyle::plain;
  if (arguments.colour == WhenChoice::automatic) {
    style =
        preview_style(::isatty(STDOUT_FILENO) == 1, std::getenv("NO_COLOR"), std::getenv("TERM"));
  }
  const Reader reader = reader_of_locale();
  const ShownLabels labels = shown_labels(arguments, reader.charset);
  const ShownText names = shown_text(CodePage::none, reader.charset);
  // Several files are told apart by the name before each place.
  const bool named = inputs.size() != 1;
  std::uint64_t changed = 0;
  std::uint64_t texts = 0;
  bool text_file = false;
  for (const std::string& input : inputs) {
    InputWalk walk;
    walk.rules = arguments.rules;
    // Holds the reason for not opening the file first and, once it is open, whatever stopped the
    // walk. Either way there is one place that reports it.
    std::string fault = open_input_walk(input, walk);
    if (fault.empty()) {
      // The prefix goes before each place, as in "notes.txt: ", and is empty for a lone file. The
      // name is made printable by `names`, as a file name may hold control bytes.
      const PreviewView view{style, labels.text, labels.worksheet,
                             named ? shown_line(names, walk.name) + ": " : std::string()};
      // The fields of `walk` are read after this call, because it is the one that goes through the
      // file. A file that fails halfway has its changes up to there printed and counted before the
      // fault is told.
      changed += write_preview(stdout, walk, numbered.search, view);
      texts += walk.texts;
      text_file = walk.text_file;
      fault = walk.fault;
    }
    if (!fault.empty()) {
      say(walk.name, fault);
      status = EXIT_TROUBLE;
    }
  }
  // A lone file that failed gets no total, which would only describe a part of it. With several
  // files the total is printed all the same, as the others may have been previewed.
  if (status == 0 || named) {
    const std::string total = preview_total(changed, texts, inputs.size(), text_file, reader);
    std::fwrite(total.data(), 1, total.size(), stdout);
  }
  return finish_output(status);
}

// Translates each input there and back and lists what does not return as it was.
int roundtrip_command(const Arguments& arguments) {
  if (arguments.operands.size() < 3) {
    return usage_error(
        localized("roundtrip takes a FROM and a TO dictionary and at least one FILE"));
  }
  NumberedDictionary forward;
  NumberedDictionary backward;
  // The backward dictionary is the same pair with the files exchanged: TO gives the keywords and
  // FROM the replacements. The || matters for the messages: a file refused on the first load ends
  // the command here and is not reported again by the second.
  if (!load_checked_dictionary(arguments.operands[0], arguments.operands[1], forward) ||
      !load_checked_dictionary(arguments.operands[1], arguments.operands[0], backward)) {
    return EXIT_TROUBLE;
  }
  // Labels and names are shown as preview shows them; a table is UTF-8.
  const std::string reader = arguments.tsv ? "UTF-8" : reader_of_locale().charset;
  const ShownLabels labels = shown_labels(arguments, reader);
  const ShownText names = shown_text(CodePage::none, reader);
  // Holds pointers to the dictionaries and display settings above, all locals of this function, so
  // it must not be kept beyond the call to write_roundtrip.
  const RoundtripRun run{&forward,     &backward,         arguments.rules, arguments.tsv,
                         &labels.text, &labels.worksheet, &names};
  // A folder is walked as coverage and preview walk one.
  int status = 0;
  const std::vector<std::string> inputs = listed_inputs(arguments, status);
  const RoundtripCounts counts = write_roundtrip(stdout, run, inputs);
  // Trouble goes before loss: with a folder that could not be read and labels that did not come
  // back, the status is 2 and not 1.
  if (counts.file_failed || status != 0) return finish_output(EXIT_TROUBLE);
  return finish_output(counts.lost > 0 ? EXIT_FOUND : 0);
}

// The help was asked for, so it goes to standard output with status 0, unlike a usage error, which
// gives a complaint and points here.
int write_help() {
  const std::string_view usage = localized(USAGE);
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  return finish_output(0);
}

}  // namespace

// Settles help, version, import and export first, as these do not use the shared Arguments. The
// other commands go through one parse and are then told apart again by name.
int run_keyswap_dict(int argc, char** argv) {
  // Has to come before argv[1] is read: with no argument that pointer is null, and a string_view
  // cannot be made from it.
  if (argc < 2) return usage_error(localized("no command given"));
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") return write_help();
  if (command == "--version") {
    std::printf("keyswap-dict %s\n", KEYSWAP_VERSION);
    return finish_output(0);
  }
  // Both read their own options. They get the arguments moved on by one, so that the command's
  // name stands where a program name would; their status still passes through finish_output.
  if (command == "import") return finish_output(import_command(argc - 1, argv + 1));
  if (command == "export") return finish_output(export_command(argc - 1, argv + 1));
  // The names here, the tables in parse_arguments and the dispatch at the end belong together.
  // Preview is what remains in both of the others, so a name let through here without a branch
  // there would run as preview.
  if (command != "check" && command != "coverage" && command != "preview" &&
      command != "roundtrip" && command != "extract") {
    // Options stand after the command, so "keyswap-dict -q check" ends here with '-q' and not with
    // an unknown command.
    if (command.starts_with("-")) {
      return usage_error(localized_format("unrecognized option '%s'", {command}));
    }
    return usage_error(localized_format("unknown command '%s'", {command}));
  }
  Arguments arguments;
  if (!parse_arguments(command, argc, argv, arguments)) return EXIT_TROUBLE;
  // Comes before the commands count their operands, so "keyswap-dict coverage --help" needs no
  // dictionaries.
  if (arguments.help) return write_help();
  if (command == "check") return check_command(arguments);
  if (command == "coverage") return coverage_command(arguments);
  if (command == "extract") return extract_command(arguments);
  if (command == "roundtrip") return roundtrip_command(arguments);
  return preview_command(arguments);
}

}  // namespace keyswap
