#include "main/command_line.h"

#include <cerrno>

#include "catalogue/message_output.h"
#include "fatal/diagnostic.h"
#include "main/text_mode.h"
#include "main/worksheet_runs.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/standard_output.h"

namespace keyswap {

namespace {

// Opens the input named by a "-" argument, as the text mode does.
FilePtr open_text_input(const char* name) {
  FilePtr in = open_input_file(name);
  if (!in) {
    write_message(MSG_NO_INPUT);
    write_diagnostic(name, open_failure_reason(errno));
  }
  return in;
}

int run_text_mode(char** argv) {
  FilePtr in = open_text_input(argv[1] + 1);
  if (!in) return 1;
  return translate_text_file(std::move(in), argv[2], argv[3], argv[4]) ? 0 : 1;
}

// A lone "-name" has nowhere to write to: the input is checked, then the
// argument count is reported.
int run_lone_text_argument(char** argv) {
  FilePtr in = open_text_input(argv[1] + 1);
  if (!in) return 1;
  close_file(in);
  write_message(MSG_BAD_ARGS);
  return 1;
}

// A run whose messages did not all reach standard output has failed,
// whatever it did besides.
int with_standard_output_closed(int status) {
  if (close_standard_output()) return status;
  write_diagnostic("standard output", system_reason(errno));
  return 1;
}

int run_invocation(int argc, char** argv) {
  if (load_catalogue(CATALOGUE_NAME) != CATALOGUE_OK) {
    write_stdout(LOAD_FAILURE_TEXT);
    return 1;
  }
  write_stdout(message_text(MSG_BANNER));
  int arguments = argc - 1;
  if (arguments == 0) {
    write_stdout(USAGE_TEXT);
    return 0;
  }
  if (arguments != 1 && arguments != 4) {
    write_message(MSG_BAD_ARGS);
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
