#include "fatal/diagnostic.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "console/console.h"
#include "fatal/fatal_error.h"
#include "fatal/shown_name.h"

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

}  // namespace

void set_diagnostic_program(std::string_view name) { program_name = name; }

void write_diagnostic(std::string_view subject, std::string_view reason) {
  write_line(subject.empty() ? "''" : subject, ": ", reason);
}

void write_diagnostic(std::string_view reason) { write_line({}, {}, reason); }

std::string file_failure(std::string_view action, std::string_view role, std::string_view name) {
  std::string subject = "cannot ";
  subject.append(action) += ' ';
  if (!role.empty()) subject.append(role) += ' ';
  subject += quoted_name(name);
  return subject;
}

std::string system_reason(int errno_value) { return std::strerror(errno_value); }

}  // namespace keyswap
