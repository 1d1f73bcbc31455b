/*
 * Runs the two commands that turn a glossary into a pair of dictionaries and a pair back into a
 * glossary. Each parses its arguments, refuses an output that would overwrite one of its inputs,
 * builds the result in memory and tells of the faults found. Only a result without faults reaches
 * write_files, so a bad term leaves the disk as it was. Import first judges the format of the
 * glossary: CSV is handled here, TBX, PO and XLIFF are passed on. Messages go through the
 * diagnostic writer, and the exit status tells bad contents (1) from bad usage or failed input or
 * output (2).
 */
#include "dictionary_tool/glossary_command.h"

#include <getopt.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/dictionary_source.h"
#include "dictionary_tool/glossary_csv.h"
#include "dictionary_tool/glossary_export.h"
#include "dictionary_tool/glossary_import.h"
#include "dictionary_tool/input_files.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/translation_import.h"
#include "dictionary_tool/written_files.h"
#include "fatal/diagnostic.h"
#include "platform/file.h"

namespace keyswap {

namespace {

// The input could be read, but what it holds keeps the output from being written.
constexpr int EXIT_FOUND = 1;
// The arguments are wrong, or a file could not be opened, read or written.
constexpr int EXIT_TROUBLE = 2;

// A name or a term from a file may hold bytes a terminal acts on: the
// diagnostic line quotes the name and escapes them in the reason.
void say(std::string_view subject, std::string_view reason) {
  // An empty subject marks a message about the command line, which has no file to name.
  if (subject.empty()) {
    write_diagnostic(reason);
  } else {
    write_diagnostic(subject, reason);
  }
}

// Returns the exit status, so that a command can end with `return usage_error(...)`.
int usage_error(std::string_view complaint) {
  say("", complaint);
  std::fputs("Try 'keyswap-dict --help' for more information.\n", stderr);
  return EXIT_TROUBLE;
}

constexpr std::string_view IMPORT_USAGE =
    "usage: keyswap-dict import [--charset=850|437|1252|none] [--columns=N,M]\n"
    "                           [--header|--no-header] [--from-lang=LANG]\n"
    "                           [--to-lang=LANG] [--replace] GLOSSARY FROM TO\n"
    "Writes the dictionaries FROM and TO (CR LF, in the code page, 850 unless\n"
    "--charset says otherwise) from the UTF-8 CSV or TSV GLOSSARY. A first line\n"
    "naming the columns (source/target, from/to, en/de, English/Deutsch, ...) is\n"
    "its header; nothing is written when a term does not convert or the glossary\n"
    "holds no term pair (exit status 1).\n"
    "  --columns=N,M   the keyword and replacement columns (1,2)\n"
    "  --header, --no-header  the first line is, or is not, the header\n"
    "A TBX glossary (.tbx, or XML) is read too: of each entry, the term in\n"
    "--from-lang and the one in --to-lang (the first two languages it holds\n"
    "unless given) make a pair; forbidden and deprecated terms are left out.\n"
    "A PO or XLIFF file (.po, .xlf, or XML with the root xliff), an extract\n"
    "filled in, adds each translated word to FROM and TO; words without a\n"
    "translation or marked fuzzy are left out; a word that is a keyword with\n"
    "another replacement is a conflict, and nothing is written unless\n"
    "  --replace       the new replacement is taken\n";

constexpr std::string_view EXPORT_USAGE =
    "usage: keyswap-dict export [--charset=850|437|1252|none] [--header=FROM,TO]\n"
    "                           [--format=csv|tbx] [--from-lang=LANG]\n"
    "                           [--to-lang=LANG] FROM TO GLOSSARY\n"
    "Writes the dictionaries FROM and TO (in the code page, 850 unless --charset\n"
    "says otherwise) as the UTF-8 CSV GLOSSARY.\n"
    "  --header=FROM,TO  the names of its two columns (from,to)\n"
    "  --format=tbx    write a TBX-Basic glossary instead, its languages\n"
    "                  --from-lang and --to-lang (en and de unless given)\n";

// What one command line asks for. `error` has to be looked at first: parsing stops at the first
// bad option, and the operands are not collected then.
struct GlossaryArguments {
  ImportOptions options;
  std::string header = "from,to";  // export: the glossary's header line
  FormatOptions formats;           // TBX, PO and XLIFF: languages, --replace
  bool tbx = false;                // export --format=tbx
  bool help = false;
  std::vector<std::string> operands;
  std::string error;  // a usage error, or empty
};

// getopt_long hands these back as its result. They start at 1 and stay small, so none collides
// with -1 (no more options), ':' (value missing) or '?' (unknown option).
enum Option { CHARSET = 1, COLUMNS, HEADER, NO_HEADER, HELP, FROM_LANG, TO_LANG, REPLACE, FORMAT };

// "N,M": two column numbers from 1.
bool parse_columns(const char* text, ImportOptions& options) {
  std::size_t from = 0;
  std::size_t to = 0;
  int used = 0;
  // %n is not counted in sscanf's result, so 2 means both numbers were read. Comparing `used` with
  // the length rejects trailing text: "1,2x" gives 3 against 4. %zu would accept a minus sign and
  // wrap the number round, hence the look at the first character and the one after the comma;
  // strchr finds that comma because sscanf has matched it by then.
  if (std::sscanf(text, "%zu,%zu%n", &from, &to, &used) != 2 ||
      static_cast<std::size_t>(used) != std::strlen(text) || from == 0 || to == 0 ||
      text[0] == '-' || std::strchr(text, ',')[1] == '-') {
    return false;
  }
  // Stored only once both numbers have passed, so a rejected argument leaves the defaults in
  // place.
  options.from_column = from;
  options.to_column = to;
  return true;
}

// The entry of zeros ends the table for getopt_long. `header` takes no value here but needs one in
// the export table, though both return HEADER.
constexpr std::array<option, 9> IMPORT_OPTIONS = {
    {{"charset", required_argument, nullptr, CHARSET},
     {"columns", required_argument, nullptr, COLUMNS},
     {"header", no_argument, nullptr, HEADER},
     {"no-header", no_argument, nullptr, NO_HEADER},
     {"help", no_argument, nullptr, HELP},
     {"from-lang", required_argument, nullptr, FROM_LANG},
     {"to-lang", required_argument, nullptr, TO_LANG},
     {"replace", no_argument, nullptr, REPLACE},
     {nullptr, 0, nullptr, 0}}};
constexpr std::array<option, 7> EXPORT_OPTIONS = {
    {{"charset", required_argument, nullptr, CHARSET},
     {"header", required_argument, nullptr, HEADER},
     {"help", no_argument, nullptr, HELP},
     {"format", required_argument, nullptr, FORMAT},
     {"from-lang", required_argument, nullptr, FROM_LANG},
     {"to-lang", required_argument, nullptr, TO_LANG},
     {nullptr, 0, nullptr, 0}}};

// "FROM,TO": the names of an exported glossary's two columns, as its
// header line writes them.
bool parse_header(const char* text, std::string& header) {
  const std::string_view names = text;
  const std::size_t comma = names.find(',');
  // Exactly one comma with a name on either side is accepted: ",to", "from," and "a,b,c" are all
  // refused.
  if (comma == std::string_view::npos || comma == 0 || comma + 1 == names.size() ||
      names.find(',', comma + 1) != std::string_view::npos) {
    return false;
  }
  // The string still holds the default "from,to", or the value of an earlier --header, and
  // append_csv_field only adds to it.
  header.clear();
  append_csv_field(header, names.substr(0, comma));
  header += ',';
  append_csv_field(header, names.substr(comma + 1));
  return true;
}

// The options of `import` (all of them) or `export` (--charset only), then
// the operands; options may stand anywhere before a "--".
GlossaryArguments parse_glossary_arguments(int argc, char** argv, bool importing) {
  GlossaryArguments parsed;
  const std::string command = argv[0];
  // getopt keeps its state in globals. Clearing opterr silences its own messages, as complaints
  // are worded below, and optind = 1 starts the scan just after the command's name.
  opterr = 0;
  optind = 1;
  int choice = 0;
  // The leading ':' in the option string makes a missing value come back as ':' instead of '?',
  // which lets the last branch tell the two apart. No short options are defined.
  while ((choice = getopt_long(argc, argv, ":",
                               importing ? IMPORT_OPTIONS.data() : EXPORT_OPTIONS.data(),
                               nullptr)) != -1) {
    if (choice == CHARSET) {
      const std::optional<CodePage> page = code_page_named(optarg);
      if (!page) {
        parsed.error =
            "unknown character set '" + std::string(optarg) + "' (850, 437, 1252 or none)";
        return parsed;
      }
      parsed.options.page = *page;
    } else if (choice == COLUMNS) {
      if (!parse_columns(optarg, parsed.options)) {
        parsed.error = "--columns takes two column numbers from 1, as 1,2";
        return parsed;
      }
    } else if (choice == HELP) {
      // Parsing goes on after --help, so a bad option later on the line is still an error, and the
      // commands report errors before they show help.
      parsed.help = true;
    } else if (choice == FROM_LANG || choice == TO_LANG) {
      (choice == FROM_LANG ? parsed.formats.languages.from : parsed.formats.languages.to) = optarg;
    } else if (choice == REPLACE) {
      parsed.formats.replace = true;
    } else if (choice == FORMAT) {
      const std::string_view format = optarg;
      if (format != "csv" && format != "tbx") {
        parsed.error = "--format takes csv or tbx, not '" + std::string(format) + "'";
        return parsed;
      }
      parsed.tbx = format == "tbx";
    } else if (choice == HEADER && !importing) {
      // Only the export table gives --header a value, so optarg may be read here. For import the
      // same choice falls through to the next branch.
      if (!parse_header(optarg, parsed.header)) {
        parsed.error = "--header takes the names of the two columns, as source,target";
        return parsed;
      }
    } else if (choice == HEADER || choice == NO_HEADER) {
      // Of several --header and --no-header options the last one decides.
      parsed.options.header = choice == HEADER ? HeaderChoice::header : HeaderChoice::none;
    } else {
      // getopt_long has already stepped past a long option it refuses, so that option is the
      // element before optind. The pieces join to "import: option '--columns' needs a value" or
      // "import has no option '--colour'".
      const std::string given = argv[optind - 1];
      parsed.error = command;
      parsed.error += choice == ':' ? ": option '" : " has no option '";
      parsed.error.append(given) += choice == ':' ? "' needs a value" : "'";
      return parsed;
    }
  }
  // By default GNU getopt_long moves the operands behind the options as it scans, so they now
  // stand together from optind on, in their given order.
  for (int at = optind; at < argc; ++at) parsed.operands.emplace_back(argv[at]);
  return parsed;
}

std::string position_text(const std::string& name, const GlossaryFault& fault) {
  return name + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column);
}

// Help that was asked for goes to stdout and counts as success, unlike the hint of usage_error on
// stderr.
int write_usage(std::string_view usage) {
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  return 0;
}

// The size of the open file when it is a regular one, else 0.
std::uint64_t regular_size(std::FILE* file) {
  struct stat status {};
  // 0 stands for an unknown size as well as for an empty file. first_bytes_of then reads nothing,
  // and import_glossary sets no room aside.
  if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

// Loads a whole dictionary, line n at index n - 1, and reports its own failures. After false,
// `lines` may hold the part read before the fault and must not be used.
bool read_dictionary_lines_of(const std::string& name, DictionaryLines& lines) {
  DictionarySource source;
  if (!open_dictionary_source(name, source).empty()) {
    say(name, source.fault);
    return false;
  }
  std::string line;
  SourceLine got = SourceLine::line;
  while ((got = next_source_line(source, line)) == SourceLine::line) lines.lines.push_back(line);
  // The loop ends at the end of the file or at a fault; only the latter makes the lines
  // incomplete.
  if (got == SourceLine::fault) {
    say(name, source.fault);
    return false;
  }
  return true;
}

// The first bytes of a regular file, for its format; none of a pipe or a
// device, which is read once only.
std::string first_bytes_of(const std::string& name) {
  FilePtr file = open_input_file(name.c_str());
  // A file that cannot be opened gives no bytes either, without a message here. The size is tested
  // before any read, so that nothing is taken from a pipe.
  if (!file || regular_size(file.get()) == 0) return "";
  std::string bytes(4096, '\0');
  // Cut to what was really read: a file of 300 bytes gives 300, not 4096 padded with NULs.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  return bytes;
}

// The TBX counterpart of the second half of export_command, called once both dictionaries are
// read. It returns the exit status of the command.
int export_tbx_command(const GlossaryArguments& arguments, const DictionaryLines& from,
                       const DictionaryLines& to, const std::string& glossary_name) {
  // A copy, because the arguments are const. Each language falls back by itself: with
  // --from-lang=fr alone the pair is fr and de.
  TbxLanguages languages = arguments.formats.languages;
  if (languages.from.empty()) languages.from = "en";
  if (languages.to.empty()) languages.to = "de";
  const TbxExport glossary = export_tbx(from, to, arguments.options.page, languages);
  for (const ExportFault& found : glossary.faults) {
    say((found.file == DictionaryRole::from ? arguments.operands[0] : arguments.operands[1]) + ":" +
            std::to_string(found.line),
        "error: " + found.reason);
  }
  // Tested after the loop, so one run lists the faults of both dictionaries before it gives up.
  if (!glossary.faults.empty()) {
    say(glossary_name, "nothing written");
    return EXIT_FOUND;
  }
  // With 12 lines in the TO dictionary and 10 in the FROM dictionary, 2 are reported. This is a
  // notice only: the glossary is still written.
  if (to.lines.size() > from.lines.size()) {
    say(arguments.operands[1], std::to_string(to.lines.size() - from.lines.size()) +
                                   " lines after the last keyword's are used by no keyword and "
                                   "left out");
  }
  return write_files({{glossary_name, glossary.xml, false}}) ? 0 : EXIT_TROUBLE;
}

}  // namespace

int import_command(int argc, char** argv) {
  const GlossaryArguments arguments = parse_glossary_arguments(argc, argv, true);
  // Errors come before help and the operand count, because after an error neither of those is
  // complete.
  if (!arguments.error.empty()) return usage_error(arguments.error);
  if (arguments.help) return write_usage(IMPORT_USAGE);
  if (arguments.operands.size() != 3) {
    return usage_error("import takes a GLOSSARY and the FROM and TO dictionaries to write");
  }
  const std::string& glossary_name = arguments.operands[0];
  const std::string& from_name = arguments.operands[1];
  const std::string& to_name = arguments.operands[2];
  // Done before any work, as writing a dictionary over the glossary would destroy the only input.
  if (overwrites(from_name, {glossary_name}) || overwrites(to_name, {glossary_name})) {
    say(glossary_name, "is the glossary read; it is not overwritten");
    return EXIT_TROUBLE;
  }
  // With one file named twice, the second dictionary would replace the first.
  if (overwrites(to_name, {from_name})) {
    say(to_name, "is named as both dictionaries");
    return EXIT_TROUBLE;
  }
  // The character set is parsed into the CSV options, while the other importers take it from
  // FormatOptions, so it is carried over into a copy.
  FormatOptions formats = arguments.formats;
  formats.page = arguments.options.page;
  const GlossaryFormat format = glossary_format(glossary_name, first_bytes_of(glossary_name));
  // The other importers open the glossary by name, do their own reporting and return the exit
  // status. They are not given the column and header options, which therefore act on CSV only.
  if (format == GlossaryFormat::tbx) return import_tbx(glossary_name, from_name, to_name, formats);
  if (format != GlossaryFormat::csv) {
    return import_translated_words(format, glossary_name, from_name, to_name, formats);
  }
  // Opened anew, so reading starts at the first byte even though first_bytes_of has looked at the
  // file.
  FilePtr file = open_input_file(glossary_name.c_str());
  if (!file) {
    say(glossary_name, open_failure_reason(errno));
    return EXIT_TROUBLE;
  }
  ImportedGlossary glossary =
      import_glossary(file.get(), arguments.options, regular_size(file.get()));
  // A failed read comes before the faults: the glossary is incomplete, so those collected up to
  // then are not listed.
  if (glossary.read_failed) {
    say(glossary_name, std::string("cannot be read: ") + std::strerror(glossary.read_error));
    return EXIT_TROUBLE;
  }
  for (const GlossaryFault& found : glossary.faults) {
    say(position_text(glossary_name, found), "error: " + found.reason);
  }
  if (glossary.faults_left_out > 0) {
    say(glossary_name, std::to_string(glossary.faults_left_out) + " more errors not shown");
  }
  // A glossary with nothing but a header or blank records has no fault and still gives nothing to
  // write, so it needs a message of its own.
  if (glossary.faults.empty() && glossary.pairs == 0) {
    say(glossary_name, "error: holds no term pair");
  }
  if (!glossary.faults.empty() || glossary.pairs == 0) {
    say(glossary_name, "nothing written");
    return EXIT_FOUND;
  }
  // Told only when the header was guessed. The guess can take a term pair: "cat" and "dog" both
  // have the shape of a language tag, and that pair would be left out of the dictionaries.
  if (glossary.header && arguments.options.header == HeaderChoice::automatic) {
    say(glossary_name + ":1", "taken as the header line (say --no-header if it is a term pair)");
  }
  // The opposite doubt: the first record was kept as a pair, though both terms are capitalised
  // like column names.
  if (glossary.header_like) {
    say(glossary_name + ":1", "note: taken as a term pair; say --header if it names the columns");
  }
  // The texts move into the files written: they are the largest thing the
  // import holds.
  std::vector<WrittenFile> files;
  files.push_back(WrittenFile{from_name, std::move(glossary.from), true});
  files.push_back(WrittenFile{to_name, std::move(glossary.to), true});
  return write_files(files) ? 0 : EXIT_TROUBLE;
}

int export_command(int argc, char** argv) {
  const GlossaryArguments arguments = parse_glossary_arguments(argc, argv, false);
  if (!arguments.error.empty()) return usage_error(arguments.error);
  if (arguments.help) return write_usage(EXPORT_USAGE);
  if (arguments.operands.size() != 3) {
    return usage_error("export takes the FROM and TO dictionaries and a GLOSSARY to write");
  }
  const std::string& from_name = arguments.operands[0];
  const std::string& to_name = arguments.operands[1];
  const std::string& glossary_name = arguments.operands[2];
  // One test covers both inputs, before either is read.
  if (overwrites(glossary_name, {from_name, to_name})) {
    say(glossary_name, "is a dictionary read; it is not overwritten");
    return EXIT_TROUBLE;
  }
  DictionaryLines from;
  DictionaryLines to;
  // Both files are read before either result is tested, so trouble in both is reported in one run.
  const bool from_read = read_dictionary_lines_of(from_name, from);
  const bool to_read = read_dictionary_lines_of(to_name, to);
  if (!from_read || !to_read) return EXIT_TROUBLE;
  // The TBX path makes its own faults and notices. It does not use the column names of --header.
  if (arguments.tbx) return export_tbx_command(arguments, from, to, glossary_name);
  const ExportedGlossary glossary =
      export_glossary(from, to, arguments.options.page, arguments.header);
  // A fault carries only the role of its dictionary, which is turned back into the name given on
  // the command line.
  for (const ExportFault& found : glossary.faults) {
    say((found.file == DictionaryRole::from ? from_name : to_name) + ":" +
            std::to_string(found.line),
        "error: " + found.reason);
  }
  if (!glossary.faults.empty()) {
    say(glossary_name, "nothing written");
    return EXIT_FOUND;
  }
  // A notice only; the exit status stays 0 when the glossary is written.
  if (glossary.unused_to_lines > 0) {
    say(to_name, std::to_string(glossary.unused_to_lines) +
                     " lines after the last keyword's are used by no keyword and left out");
  }
  return write_files({{glossary_name, glossary.csv, false}}) ? 0 : EXIT_TROUBLE;
}

}  // namespace keyswap
