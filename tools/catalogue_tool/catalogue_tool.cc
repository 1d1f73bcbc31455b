// keyswap-catalogue: compiles message sources into catalogues, decodes
// catalogues back into sources, and checks a catalogue for the messages
// keyswap prints. Exit status 0 on success, 1 when `check` finds messages
// missing, 2 for a usage error or a file that cannot be used.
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
#include "platform/file.h"

namespace keyswap {
namespace {

constexpr int EXIT_MISSING = 1;
constexpr int EXIT_TROUBLE = 2;

constexpr std::string_view USAGE =
    "usage: keyswap-catalogue compile SOURCE OUTPUT\n"
    "       keyswap-catalogue decode CATALOGUE\n"
    "       keyswap-catalogue check CATALOGUE\n"
    "\n"
    "  compile  write the catalogue for the message source SOURCE to OUTPUT\n"
    "  decode   write the message source of CATALOGUE to standard output\n"
    "  check    list the messages keyswap prints that CATALOGUE lacks\n"
    "           (exit status 1 if any is missing)\n"
    "\n"
    "A source has one message per line: a hex id, one blank, the text, e.g.\n"
    "  0x0301 Cannot open an output or dictionary file.\n"
    "Escapes: \\n line end, \\\\ backslash, \\s blank, \\xHH byte. Lines starting\n"
    "with # and blank lines are comments.\n";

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

int usage_error(const char* complaint) {
  std::fprintf(stderr, "keyswap-catalogue: %s\n%.*s", complaint, static_cast<int>(USAGE.size()),
               USAGE.data());
  return EXIT_TROUBLE;
}

int trouble(const std::string& what) {
  std::fprintf(stderr, "keyswap-catalogue: %s\n", what.c_str());
  return EXIT_TROUBLE;
}

std::string io_failure(const char* doing, const char* name) {
  return std::string(doing) + " " + name + ": " + std::strerror(errno);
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
  FilePtr in = open_file(name, "rb");
  if (!in) {
    trouble(io_failure("cannot open", name));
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
  std::string source;
  if (!read_whole_file(source_name, source)) return trouble(io_failure("cannot read", source_name));
  SourceParse parsed = parse_message_source(source);
  if (!parsed.error.empty()) {
    return trouble(std::string(source_name) + ":" + std::to_string(parsed.error_line) + ": " +
                   parsed.error);
  }
  CompiledCatalogue compiled = compile_catalogue(parsed.texts);
  if (!compiled.error.empty()) return trouble(std::string(source_name) + ": " + compiled.error);
  FilePtr out = open_file(output_name, "wb");
  if (!out) return trouble(io_failure("cannot create", output_name));
  bool written = std::fwrite(compiled.bytes.data(), 1, compiled.bytes.size(), out.get()) ==
                 compiled.bytes.size();
  written = close_file(out) && written;
  if (!written) {
    // A half-written catalogue would be found and refused by keyswap, so
    // it goes; a device or pipe given as the output is left alone.
    std::string failure = io_failure("cannot write", output_name);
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
    return trouble(io_failure("cannot write", "standard output"));
  }
  // Catalogues made elsewhere may share texts, leave gaps or carry groups
  // beyond the last text; the source keeps every text but not such layout.
  if (compile_catalogue(texts).bytes != catalogue_image(catalogue)) {
    std::fprintf(stderr,
                 "keyswap-catalogue: note: %s is not laid out as this tool writes catalogues;\n"
                 "compiling the source gives the same texts in the tool's own layout\n",
                 catalogue_name);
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
      std::printf("%s %s missing\n", message_id_text(message.id).c_str(), message.name);
      status = EXIT_MISSING;
    }
  }
  if (std::fflush(stdout) != 0) return trouble(io_failure("cannot write", "standard output"));
  return status;
}

int run(int argc, char** argv) {
  if (argc < 2) return usage_error("no command given");
  std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fwrite(USAGE.data(), 1, USAGE.size(), stdout);
    return 0;
  }
  int operands = argc - 2;
  if (command == "compile") {
    return operands == 2 ? compile_command(argv[2], argv[3])
                         : usage_error("compile takes a SOURCE and an OUTPUT");
  }
  if (command == "decode") {
    return operands == 1 ? decode_command(argv[2]) : usage_error("decode takes one CATALOGUE");
  }
  if (command == "check") {
    return operands == 1 ? check_command(argv[2]) : usage_error("check takes one CATALOGUE");
  }
  return usage_error(("unknown command '" + std::string(command) + "'").c_str());
}

}  // namespace
}  // namespace keyswap

int main(int argc, char** argv) { return keyswap::run(argc, argv); }
