// The command lines of the companion tools, read as GNU tools read theirs:
// a command word, then options and operands in any order, "--" ending the
// options, and a usage error told in one line and a pointer to --help.
#pragma once

#include <getopt.h>

#include <string>
#include <string_view>
#include <vector>

namespace keyswap {

struct GivenOption {
  int id = 0;         // the short option's letter, or the long option's val
  std::string value;  // its argument; empty when it takes none or was given none
  bool has_value = false;
};

struct ToolArguments {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
  bool failed = false;  // a usage error, already reported in one line
};

// Reads `arguments` (those after the command word) with getopt_long.
// Options may stand anywhere among the operands; every argument after "--"
// is an operand. With `dash_names_file`, an argument "-NAME" before "--" is
// an operand too, not a cluster of short options: it names the text file
// NAME, as keyswap's text mode takes it. getopt_long's own complaints begin
// with `program`.
ToolArguments read_tool_arguments(const char* program, const std::vector<std::string>& arguments,
                                  const char* short_options, const option* long_options,
                                  bool dash_names_file);

// Writes the second line of a usage error: where the full help is.
void point_to_help(std::string_view program);

// The answer to an option such as --color=WHEN or --progress=WHEN.
enum class WhenChoice { automatic, always, never };

// Reads "auto", "always" or "never"; false for anything else.
bool read_when(std::string_view word, WhenChoice& choice);

}  // namespace keyswap
