#include "main/command_line.h"

#include <cerrno>
#include <new>
#include <string>
#include <string_view>

#include "catalogue/message_output.h"
#include "console/console.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "main/run_input.h"
#include "main/translation_run.h"
#include "main/worksheet_runs.h"
#include "platform/file.h"

namespace keyswap {

namespace {

// Where a command line no form takes is answered, the line on standard
// error points at the help.
constexpr std::string_view HELP_HINT = to_localize(" (see keyswap --help)");

int run_text_mode(char** argv) {
  FilePtr in = open_run_input(argv[1] + 1, TEXT_ROLE);
  if (!in) return 1;
  use_large_buffer(in.get());  // before the first read, as setvbuf requires
  const bool done = translate_file(TranslationKind::text, WorksheetSettings{}, std::move(in),
                                   argv[1] + 1, argv[2], argv[3], argv[4]);
  return done ? 0 : 1;
}

// A lone "-name" has nowhere to write to: the input is checked, then the
// argument count is reported. It is most often an option mistyped (-h).
int run_lone_text_argument(char** argv) {
  FilePtr in = open_run_input(argv[1] + 1, TEXT_ROLE, HELP_HINT);
  if (!in) return 1;
  close_file(in);
  write_message(MSG_BAD_ARGS);
  write_diagnostic(argv[1] + 1,
                   localized_format("a text file is translated with keyswap %s OUTPUT FROM-DICT "
                                    "TO-DICT",
                                    {argv[1]})
                       .append(localized(HELP_HINT)));
  return 1;
}

// The standard error line for a count of arguments no form takes.
void report_argument_count(int arguments) {
  write_diagnostic(
      localized_format("%s arguments; keyswap takes 4, 1 or none", {std::to_string(arguments)})
          .append(localized(HELP_HINT)));
}

// The standard error line for a catalogue that did not load: the file that
// opened and what is wrong with it, or, when none opened, every place tried.
void report_catalogue_failure(int result) {
  const std::string& opened = opened_catalogue_file();
  if (result != CATALOGUE_NOT_FOUND) {
    write_diagnostic(opened.empty() ? CATALOGUE_NAME : opened, catalogue_failure_reason(result));
    return;
  }
  try {
    std::string tried = localized("not found; tried");
    std::string_view separator = " ";
    for (const std::string& place : catalogue_search_places(CATALOGUE_NAME)) {
      tried.append(separator).append(place);
      separator = ", ";
    }
    write_diagnostic(CATALOGUE_NAME, tried);
  } catch (const std::bad_alloc&) {
    write_diagnostic(CATALOGUE_NAME, catalogue_failure_reason(result));
  }
}

// keyswap --help: the three parts of the help text, each on lines of its
// own, with an empty line between them.
void write_help() {
  write_stdout(message_text(MSG_HELP_USAGE));
  write_stdout("\n\n");
  write_stdout(message_text(MSG_HELP_CATALOGUE));
  write_stdout("\n\n");
  write_stdout(message_text(MSG_HELP_STATUS));
  write_stdout("\n");
}

bool is_lone_option(int argc, char** argv, std::string_view option) {
  return argc == 2 && argv[1] == option;
}

// A run whose messages did not all reach standard output has failed,
// whatever it did besides.
int with_standard_output_closed(int status) {
  end_stdout_line_on_terminal();
  if (close_stdout()) return status;
  write_diagnostic(localized("standard output"), system_reason(errno));
  return 1;
}

int run_invocation(int argc, char** argv) {
  // The version is the program's own, so it needs no catalogue.
  if (is_lone_option(argc, argv, "--version")) {
    write_stdout(VERSION_TEXT);
    return 0;
  }
  int loaded = load_catalogue(CATALOGUE_NAME);
  if (loaded != CATALOGUE_OK) {
    write_stdout(LOAD_FAILURE_TEXT);
    report_catalogue_failure(loaded);
    return 1;
  }
  if (is_lone_option(argc, argv, "--help")) {
    write_help();
    return 0;
  }
  write_stdout(message_text(MSG_BANNER));
  int arguments = argc - 1;
  if (arguments == 0) {
    write_stdout(USAGE_TEXT);
    return 0;
  }
  if (arguments != 1 && arguments != 4) {
    write_message(MSG_BAD_ARGS);
    report_argument_count(arguments);
    return 1;
  }
  bool text_mode = argv[1][0] == '-';
  if (text_mode) return arguments == 4 ? run_text_mode(argv) : run_lone_text_argument(argv);
  if (arguments == 1) return list_worksheet(argv[1]);
  return translate_worksheet_file(argv[1], argv[2], argv[3], argv[4]);
}

}  // namespace

int run_command_line(int argc, char** argv) {
  return with_standard_output_closed(run_invocation(argc, argv));
}

}  // namespace keyswap
