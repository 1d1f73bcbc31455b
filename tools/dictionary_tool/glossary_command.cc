#include "dictionary_tool/glossary_command.h"

#include <getopt.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/dictionary_source.h"
#include "dictionary_tool/glossary_export.h"
#include "dictionary_tool/glossary_import.h"
#include "dictionary_tool/input_files.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/written_files.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "platform/file.h"
#include "tool_options/tool_options.h"

namespace keyswap {

namespace {

constexpr int EXIT_FOUND = 1;
constexpr int EXIT_TROUBLE = 2;

void say(std::string_view subject, std::string_view reason) {
  std::string line = "keyswap-dict: ";
  if (!subject.empty()) line.append(subject).append(": ");
  line.append(reason) += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int usage_error(std::string_view complaint) {
  say("", complaint);
  point_to_help("keyswap-dict");
  return EXIT_TROUBLE;
}

struct GlossaryArguments {
  ImportOptions options;
  std::vector<std::string> operands;
  std::string error;  // a usage error, or empty
};

enum Option { CHARSET = 1, COLUMNS, HEADER, NO_HEADER };

// "N,M": two column numbers from 1.
bool parse_columns(const char* text, ImportOptions& options) {
  std::size_t from = 0;
  std::size_t to = 0;
  int used = 0;
  if (std::sscanf(text, "%zu,%zu%n", &from, &to, &used) != 2 ||
      static_cast<std::size_t>(used) != std::strlen(text) || from == 0 || to == 0 ||
      text[0] == '-' || std::strchr(text, ',')[1] == '-') {
    return false;
  }
  options.from_column = from;
  options.to_column = to;
  return true;
}

constexpr std::array<option, 5> IMPORT_OPTIONS = {{{"charset", required_argument, nullptr, CHARSET},
                                                   {"columns", required_argument, nullptr, COLUMNS},
                                                   {"header", no_argument, nullptr, HEADER},
                                                   {"no-header", no_argument, nullptr, NO_HEADER},
                                                   {nullptr, 0, nullptr, 0}}};
constexpr std::array<option, 2> EXPORT_OPTIONS = {
    {{"charset", required_argument, nullptr, CHARSET}, {nullptr, 0, nullptr, 0}}};

// The options of `import` (all of them) or `export` (--charset only), then
// the operands; options may stand anywhere before a "--".
GlossaryArguments parse_glossary_arguments(int argc, char** argv, bool importing) {
  GlossaryArguments parsed;
  const std::string command = argv[0];
  opterr = 0;
  optind = 1;
  int choice = 0;
  while ((choice = getopt_long(argc, argv, ":",
                               importing ? IMPORT_OPTIONS.data() : EXPORT_OPTIONS.data(),
                               nullptr)) != -1) {
    if (choice == CHARSET) {
      const std::optional<CodePage> page = code_page_named(optarg);
      if (!page) {
        parsed.error = localized_format("unknown character set '%s' (850, 437, 1252 or none)",
                                        {std::string_view(optarg)});
        return parsed;
      }
      parsed.options.page = *page;
    } else if (choice == COLUMNS) {
      if (!parse_columns(optarg, parsed.options)) {
        parsed.error = localized("--columns takes two column numbers from 1, as 1,2");
        return parsed;
      }
    } else if (choice == HEADER || choice == NO_HEADER) {
      parsed.options.header = choice == HEADER ? HeaderChoice::header : HeaderChoice::none;
    } else {
      const std::string given = argv[optind - 1];
      parsed.error = command;
      parsed.error = fill_format(choice == ':' ? localized("%s: option '%s' needs a value")
                                               : localized("%s has no option '%s'"),
                                 {command, given});
      return parsed;
    }
  }
  for (int at = optind; at < argc; ++at) parsed.operands.emplace_back(argv[at]);
  return parsed;
}

std::string position_text(const std::string& name, std::string_view bytes, std::size_t at) {
  const TextPosition position = position_of(bytes, at);
  return name + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

// Reads the whole glossary, refusing one larger than a dictionary may be:
// its terms become the dictionaries' lines, so nothing larger could load,
// and an endless file (a device, a pipe) costs no more than that.
std::string read_glossary_file(const std::string& name, std::string& bytes) {
  bytes.clear();
  FilePtr file = open_input_file(name.c_str());
  if (!file) return open_failure_reason(errno);
  std::string block(std::size_t{1} << 16, '\0');
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file.get())) > 0;) {
    if (bytes.size() + got > DICTIONARY_SIZE_LIMIT) {
      return localized("is larger than the 64 MiB a glossary may have");
    }
    bytes.append(block, 0, got);
  }
  if (std::ferror(file.get()) != 0)
    return localized_format("cannot be read: %s", {std::strerror(errno)});
  return "";
}

bool read_dictionary_lines_of(const std::string& name, DictionaryLines& lines) {
  DictionarySource source;
  if (!open_dictionary_source(name, source).empty()) {
    say(name, source.fault);
    return false;
  }
  std::string line;
  SourceLine got = SourceLine::line;
  while ((got = next_source_line(source, line)) == SourceLine::line) lines.lines.push_back(line);
  if (got == SourceLine::fault) {
    say(name, source.fault);
    return false;
  }
  return true;
}

}  // namespace

int import_command(int argc, char** argv) {
  const GlossaryArguments arguments = parse_glossary_arguments(argc, argv, true);
  if (!arguments.error.empty()) return usage_error(arguments.error);
  if (arguments.operands.size() != 3) {
    return usage_error(
        localized("import takes a GLOSSARY and the FROM and TO dictionaries to write"));
  }
  const std::string& glossary_name = arguments.operands[0];
  const std::string& from_name = arguments.operands[1];
  const std::string& to_name = arguments.operands[2];
  if (overwrites(from_name, {glossary_name}) || overwrites(to_name, {glossary_name})) {
    say(glossary_name, localized("is the glossary read; it is not overwritten"));
    return EXIT_TROUBLE;
  }
  if (overwrites(to_name, {from_name})) {
    say(to_name, localized("is named as both dictionaries"));
    return EXIT_TROUBLE;
  }
  std::string bytes;
  const std::string fault = read_glossary_file(glossary_name, bytes);
  if (!fault.empty()) {
    say(glossary_name, fault);
    return EXIT_TROUBLE;
  }
  const ImportedGlossary glossary = import_glossary(bytes, arguments.options);
  for (const GlossaryFault& found : glossary.faults) {
    say(position_text(glossary_name, bytes, found.at),
        localized_format("error: %s", {localized(found.reason)}));
  }
  if (!glossary.faults.empty()) {
    say(glossary_name, localized("nothing written"));
    return EXIT_FOUND;
  }
  if (glossary.header && arguments.options.header == HeaderChoice::automatic) {
    say(glossary_name + ":1",
        localized("taken as the header line (say --no-header if it is a term pair)"));
  }
  return write_files({{from_name, glossary.from, true}, {to_name, glossary.to, true}})
             ? 0
             : EXIT_TROUBLE;
}

int export_command(int argc, char** argv) {
  const GlossaryArguments arguments = parse_glossary_arguments(argc, argv, false);
  if (!arguments.error.empty()) return usage_error(arguments.error);
  if (arguments.operands.size() != 3) {
    return usage_error(
        localized("export takes the FROM and TO dictionaries and a GLOSSARY to write"));
  }
  const std::string& from_name = arguments.operands[0];
  const std::string& to_name = arguments.operands[1];
  const std::string& glossary_name = arguments.operands[2];
  if (overwrites(glossary_name, {from_name, to_name})) {
    say(glossary_name, localized("is a dictionary read; it is not overwritten"));
    return EXIT_TROUBLE;
  }
  DictionaryLines from;
  DictionaryLines to;
  const bool from_read = read_dictionary_lines_of(from_name, from);
  const bool to_read = read_dictionary_lines_of(to_name, to);
  if (!from_read || !to_read) return EXIT_TROUBLE;
  const ExportedGlossary glossary = export_glossary(from, to, arguments.options.page);
  for (const ExportFault& found : glossary.faults) {
    say((found.file == DictionaryRole::from ? from_name : to_name) + ":" +
            std::to_string(found.line),
        localized_format("error: %s", {localized(found.reason)}));
  }
  if (!glossary.faults.empty()) {
    say(glossary_name, localized("nothing written"));
    return EXIT_FOUND;
  }
  if (glossary.unused_to_lines > 0) {
    say(to_name,
        fill_format(
            localized_count("%s line after the last keyword's is used by no keyword and left out",
                            "%s lines after the last keyword's are used by no keyword and left out",
                            glossary.unused_to_lines),
            {std::to_string(glossary.unused_to_lines)}));
  }
  return write_files({{glossary_name, glossary.csv, false}}) ? 0 : EXIT_TROUBLE;
}

}  // namespace keyswap
