#include "catalogue_tool/catalogue_tool.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue_tool/catalogue_reader.h"
#include "catalogue_tool/catalogue_writer.h"
#include "catalogue_tool/message_source.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "platform/file.h"
#include "tool_options/tool_options.h"

#ifndef KEYSWAP_VERSION
#define KEYSWAP_VERSION "unknown"
#endif

namespace keyswap {
namespace {

constexpr const char* PROGRAM = "keyswap-catalogue";
constexpr int EXIT_MISSING = 1;
constexpr int EXIT_TROUBLE = 2;

constexpr std::string_view USAGE = to_localize(
    "usage: keyswap-catalogue compile SOURCE OUTPUT\n"
    "       keyswap-catalogue decode CATALOGUE\n"
    "       keyswap-catalogue check CATALOGUE\n"
    "       keyswap-catalogue --help | --version\n"
    "\n"
    "  compile  write the catalogue for the message source SOURCE to OUTPUT\n"
    "  decode   write the message source of CATALOGUE to standard output\n"
    "  check    list the messages keyswap prints that CATALOGUE lacks\n"
    "           (exit status 1 if any is missing)\n"
    "\n"
    "A source has one message per line: a hex id, one blank, the text, e.g.\n"
    "  0x0301 Cannot open an output or dictionary file.\n"
    "Escapes: \\n line end, \\\\ backslash, \\s blank, \\xHH byte. Lines starting\n"
    "with # and blank lines are comments. Options may stand anywhere after the\n"
    "command; \"--\" ends them, for a file whose name begins with '-'.\n");

struct NamedMessage {
  MessageId id;
  const char* name;
};

constexpr std::array<NamedMessage, 8> COMMAND_MESSAGES{{
    {MSG_BANNER, "MSG_BANNER"},
    {MSG_NO_INPUT, "MSG_NO_INPUT"},
    {MSG_NO_FILE, "MSG_NO_FILE"},
    {MSG_BAD_ARGS, "MSG_BAD_ARGS"},
    {MSG_UNSUPPORTED, "MSG_UNSUPPORTED"},
    {MSG_HELP_USAGE, "MSG_HELP_USAGE"},
    {MSG_HELP_CATALOGUE, "MSG_HELP_CATALOGUE"},
    {MSG_HELP_STATUS, "MSG_HELP_STATUS"},
}};

int usage_error(const std::string& complaint) {
  write_diagnostic(complaint);
  point_to_help(PROGRAM);
  return EXIT_TROUBLE;
}

int trouble(const std::string& what) {
  write_diagnostic(what);
  return EXIT_TROUBLE;
}

// A directory opens for reading, and only its first read fails; it is
// told as what it is, before anything is read.
bool is_directory(const char* name) {
  std::error_code ignored;
  return std::filesystem::is_directory(name, ignored);
}

// `format` names the file, then the system's reason.
std::string io_failure(const char* format, const char* name) {
  return localized_format(format, {name, std::strerror(errno)});
}

// Reads the whole of `name`; false (errno set) when it cannot be read.
bool read_whole_file(const char* name, std::string& bytes) {
  FilePtr in = open_file(name, "rb");
  if (!in) return false;
  char chunk[8192];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) bytes.append(chunk, got);
  return std::ferror(in.get()) == 0;
}

// Loads the catalogue `name`; prints the fault and returns false if it
// cannot be loaded.
bool load(const char* name, MessageCatalogue& catalogue) {
  if (is_directory(name)) {
    trouble(localized_format("%s: is a directory", {name}));
    return false;
  }
  FilePtr in = open_file(name, "rb");
  if (!in) {
    trouble(io_failure(to_localize("cannot open %s: %s"), name));
    return false;
  }
  int result = parse_catalogue(in.get(), catalogue);
  if (result != CATALOGUE_OK) {
    trouble(std::string(name) + ": " + std::string(catalogue_failure_reason(result)));
    return false;
  }
  return true;
}

int compile_command(const char* source_name, const char* output_name) {
  // Compiling a source onto itself would leave a catalogue and no source.
  if (names_same_file(source_name, output_name)) {
    return trouble(localized_format("%s is the source %s; the catalogue must go to another file",
                                    {output_name, source_name}));
  }
  if (is_directory(source_name)) {
    return trouble(localized_format("%s: is a directory", {source_name}));
  }
  std::string source;
  if (!read_whole_file(source_name, source))
    return trouble(io_failure(to_localize("cannot read %s: %s"), source_name));
  SourceParse parsed = parse_message_source(source);
  if (!parsed.error.empty()) {
    return trouble(std::string(source_name) + ":" + std::to_string(parsed.error_line) + ": " +
                   parsed.error);
  }
  CompiledCatalogue compiled = compile_catalogue(parsed.texts);
  if (!compiled.error.empty()) return trouble(std::string(source_name) + ": " + compiled.error);
  FilePtr out = open_file(output_name, "wb");
  if (!out) return trouble(io_failure(to_localize("cannot create %s: %s"), output_name));
  bool written = std::fwrite(compiled.bytes.data(), 1, compiled.bytes.size(), out.get()) ==
                 compiled.bytes.size();
  written = close_file(out) && written;
  if (!written) {
    // A half-written catalogue would be found and refused by keyswap, so
    // it goes; a device or pipe given as the output is left alone.
    std::string failure = io_failure(to_localize("cannot write %s: %s"), output_name);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(output_name, ignored)) std::remove(output_name);
    return trouble(failure);
  }
  return 0;
}

int decode_command(const char* catalogue_name) {
  MessageCatalogue catalogue;
  if (!load(catalogue_name, catalogue)) return EXIT_TROUBLE;
  MessageTexts texts = catalogue_messages(catalogue);
  std::string source = format_message_source(texts);
  std::fwrite(source.data(), 1, source.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    return trouble(io_failure(to_localize("cannot write %s: %s"), localized("standard output")));
  }
  // Catalogues made elsewhere may share texts, leave gaps or carry groups
  // beyond the last text; the source keeps every text but not such layout.
  if (compile_catalogue(texts).bytes != catalogue_image(catalogue)) {
    write_diagnostic(
        localized_format("note: %s is not laid out as this tool writes catalogues;\n"
                         "compiling the source gives the same texts in the tool's "
                         "own layout",
                         {catalogue_name}));
  }
  return 0;
}

int check_command(const char* catalogue_name) {
  MessageCatalogue catalogue;
  if (!load(catalogue_name, catalogue)) return EXIT_TROUBLE;
  int status = 0;
  for (const NamedMessage& message : COMMAND_MESSAGES) {
    // keyswap prints an empty text for an id it cannot find, so an empty
    // text counts as missing.
    if (catalogue_text(catalogue, message.id).empty()) {
      const std::string line =
          localized_format("%s %s missing", {message_id_text(message.id), message.name}) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
      status = EXIT_MISSING;
    }
  }
  if (std::fflush(stdout) != 0)
    return trouble(io_failure(to_localize("cannot write %s: %s"), localized("standard output")));
  return status;
}

int write_help() {
  const std::string_view usage = localized(USAGE);
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  return 0;
}

constexpr option COMMAND_OPTIONS[] = {{"help", no_argument, nullptr, 'h'},
                                      {nullptr, 0, nullptr, 0}};

struct CommandForm {
  std::string_view name;
  std::size_t operands;
  const char* complaint;  // when the count is wrong
};

constexpr std::array<CommandForm, 3> COMMANDS{{
    {"compile", 2, to_localize("compile takes a SOURCE and an OUTPUT")},
    {"decode", 1, to_localize("decode takes one CATALOGUE")},
    {"check", 1, to_localize("check takes one CATALOGUE")},
}};

}  // namespace

int run_keyswap_catalogue(int argc, char** argv) {
  if (argc < 2) return usage_error(localized("no command given"));
  std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") return write_help();
  if (command == "--version") {
    std::printf("keyswap-catalogue %s\n", KEYSWAP_VERSION);
    return 0;
  }
  const CommandForm* form = nullptr;
  for (const CommandForm& known : COMMANDS) {
    if (known.name == command) form = &known;
  }
  if (form == nullptr) {
    if (command.starts_with("-")) {
      return usage_error(localized_format("unrecognized option '%s'", {command}));
    }
    return usage_error(localized_format("unknown command '%s'", {command}));
  }
  const ToolArguments given = read_tool_arguments(
      PROGRAM, std::vector<std::string>(argv + 2, argv + argc), "h", COMMAND_OPTIONS, false);
  if (given.failed) {
    point_to_help(PROGRAM);
    return EXIT_TROUBLE;
  }
  if (!given.options.empty()) return write_help();
  const std::vector<std::string>& operands = given.operands;
  if (operands.size() != form->operands) return usage_error(localized(form->complaint));
  if (command == "compile") return compile_command(operands[0].c_str(), operands[1].c_str());
  if (command == "decode") return decode_command(operands[0].c_str());
  return check_command(operands[0].c_str());
}

}  // namespace keyswap
