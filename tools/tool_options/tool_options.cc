#include "tool_options/tool_options.h"

#include <cstdio>
#include <map>

#include "i18n/localized.h"

namespace keyswap {

namespace {

bool is_dash_name(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-' && argument[1] != '-';
}

}  // namespace

ToolArguments read_tool_arguments(const char* program, const std::vector<std::string>& arguments,
                                  const char* short_options, const option* long_options,
                                  bool dash_names_file) {
  ToolArguments parsed;
  // getopt_long permutes the pointers it is given. A "-NAME" operand is
  // handed to it as a stand-in that does not begin with '-', so that it is
  // kept in its place among the operands, and is turned back afterwards by
  // the stand-in's address.
  std::vector<std::string> copies(arguments);
  std::vector<std::string> stand_ins(arguments.size(), "operand");
  std::map<const char*, std::string> stood_for;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  bool options_ended = false;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (copies[i] == "--") options_ended = true;
    if (dash_names_file && !options_ended && is_dash_name(copies[i])) {
      stood_for[stand_ins[i].c_str()] = copies[i];
      argv.push_back(stand_ins[i].data());
    } else {
      argv.push_back(copies[i].data());
    }
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);
  optind = 0;  // a full start, in case anything read options before
  opterr = 1;
  for (int id; (id = getopt_long(argc, argv.data(), short_options, long_options, nullptr)) != -1;) {
    if (id == '?' || id == ':') {
      parsed.failed = true;
      return parsed;
    }
    GivenOption given;
    given.id = id;
    if (optarg != nullptr) {
      given.value = optarg;
      given.has_value = true;
    }
    parsed.options.push_back(std::move(given));
  }
  for (int i = optind; i < argc; ++i) {
    const auto stand_in = stood_for.find(argv[static_cast<std::size_t>(i)]);
    parsed.operands.push_back(stand_in != stood_for.end() ? stand_in->second
                                                          : std::string(argv[i]));
  }
  return parsed;
}

void point_to_help(std::string_view program) {
  const std::string line =
      localized_format("Try '%s --help' for more information.", {program}) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool read_when(std::string_view word, WhenChoice& choice) {
  if (word == "auto") {
    choice = WhenChoice::automatic;
  } else if (word == "always") {
    choice = WhenChoice::always;
  } else if (word == "never") {
    choice = WhenChoice::never;
  } else {
    return false;
  }
  return true;
}

}  // namespace keyswap
