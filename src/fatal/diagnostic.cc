#include "fatal/diagnostic.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "console/console.h"
#include "fatal/fatal_error.h"
#include "fatal/shown_name.h"
#include "i18n/localized.h"

namespace keyswap {

namespace {

// The name every line begins with; each program sets its own.
std::string_view program_name = "keyswap";

// Writes `piece` with each byte a terminal could act on as '?', for a line
// that has no memory left to be quoted in.
void write_printable_piece(std::string_view piece) {
  while (!piece.empty()) {
    const std::size_t printable = printable_prefix(piece);
    std::fwrite(piece.data(), 1, printable, stderr);
    if (printable == piece.size()) return;
    std::fputc('?', stderr);
    piece.remove_prefix(printable + 1);
  }
}

// One buffer, one write: the line arrives whole even when other runs share
// the same standard error. The subject is a name or a sentence naming
// files: a name that a terminal would act on is quoted, and so is the rest
// of the line's text. Out of memory, it goes out in pieces.
void write_line(std::string_view subject, std::string_view separator, std::string_view reason) {
  // What standard output holds so far comes first, so that on a terminal,
  // or with both streams sent to one file, the line follows the message it
  // explains instead of cutting into it.
  end_stdout_line_on_terminal();
  flush_stdout();
  const std::string_view after_name = ": ";
  try {
    const std::string shown_subject = subject.empty() ? std::string() : shown_name(subject);
    const std::string shown_reason = escaped_text(reason);
    std::string line;
    line.reserve(program_name.size() + after_name.size() + shown_subject.size() + separator.size() +
                 shown_reason.size() + 1);
    line.append(program_name)
        .append(after_name)
        .append(shown_subject)
        .append(separator)
        .append(shown_reason) += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (const std::bad_alloc&) {
    for (std::string_view piece : {program_name, after_name, subject, separator, reason}) {
      write_printable_piece(piece);
    }
    std::fputc('\n', stderr);
  }
}

// The actions a file failure is said with, each looked up in the context
// "action" (the verb, not a state or a noun of the same spelling).
[[maybe_unused]] constexpr std::array FILE_ACTIONS{to_localize_in("action", "open"),
                                                   to_localize_in("action", "read"),
                                                   to_localize_in("action", "write"),
                                                   to_localize_in("action", "create"),
                                                   to_localize_in("action", "use"),
                                                   to_localize_in("action", "back up"),
                                                   to_localize_in("action", "read the time of"),
                                                   to_localize_in("action", "make")};

}  // namespace

void set_diagnostic_program(std::string_view name) { program_name = name; }

void write_diagnostic(std::string_view subject, std::string_view reason) {
  write_line(subject.empty() ? "''" : subject, ": ", reason);
}

void write_diagnostic(std::string_view reason) { write_line({}, {}, reason); }

std::string file_failure(std::string_view action, std::string_view role, std::string_view name) {
  const std::string verb(action);
  const std::string quoted = quoted_name(name);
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
