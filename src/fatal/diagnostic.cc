#include "fatal/diagnostic.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "console/console.h"
#include "fatal/fatal_error.h"
#include "i18n/localized.h"

namespace keyswap {

namespace {

// The name every line begins with; each program sets its own.
std::string_view program_name = "keyswap";

// One buffer, one write: the line arrives whole even when other runs share
// the same standard error. Out of memory, it goes out in pieces.
void write_line(std::string_view subject, std::string_view separator, std::string_view reason) {
  // What standard output holds so far comes first, so that on a terminal,
  // or with both streams sent to one file, the line follows the message it
  // explains instead of cutting into it.
  end_stdout_line_on_terminal();
  flush_stdout();
  const std::string_view after_name = ": ";
  try {
    std::string line;
    line.reserve(program_name.size() + after_name.size() + subject.size() + separator.size() +
                 reason.size() + 1);
    line.append(program_name).append(after_name).append(subject).append(separator).append(reason) +=
        '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (const std::bad_alloc&) {
    for (std::string_view piece :
         {program_name, after_name, subject, separator, reason, std::string_view("\n")}) {
      if (!piece.empty()) std::fwrite(piece.data(), 1, piece.size(), stderr);
    }
  }
}

// The actions a file failure is said with, each looked up in the context
// "action" (the verb, not a state or a noun of the same spelling).
[[maybe_unused]] constexpr std::array FILE_ACTIONS{
    to_localize_in("action", "open"), to_localize_in("action", "read"),
    to_localize_in("action", "write"), to_localize_in("action", "create"),
    to_localize_in("action", "use")};

}  // namespace

void set_diagnostic_program(std::string_view name) { program_name = name; }

void write_diagnostic(std::string_view subject, std::string_view reason) {
  write_line(subject.empty() ? "''" : subject, ": ", reason);
}

void write_diagnostic(std::string_view reason) { write_line({}, {}, reason); }

std::string file_failure(std::string_view action, std::string_view role, std::string_view name) {
  const std::string verb(action);
  const std::string quoted = std::string(1, '\'').append(name) += '\'';
  // The action, the role and the name are one sentence, which languages
  // order in their own way.
  if (role.empty()) {
    return localized_format("cannot %1$s %2$s", {localized_in("action", verb.c_str()), quoted});
  }
  return localized_format("cannot %1$s %2$s %3$s",
                          {localized_in("action", verb.c_str()), localized(role), quoted});
}

std::string system_reason(int errno_value) { return std::strerror(errno_value); }

}  // namespace keyswap
