// What a failed run tells a person: one line on standard error in the usual
// form "PROGRAM: NAME: reason" (PROGRAM is "keyswap" unless the running
// program names itself), beside the catalogue message or fatal text
// that standard output carries byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace keyswap {

// Sets the name every diagnostic line begins with, for the companion tools
// that share these libraries; `name` must live as long as the process
// (a literal).
void set_diagnostic_program(std::string_view name);

// Writes "keyswap: SUBJECT: REASON" and a line end to standard error. An
// empty subject is a file named by an empty argument and shows as ''.
// Never fails the run.
void write_diagnostic(std::string_view subject, std::string_view reason);

// Writes "keyswap: REASON", for a failure that concerns no file.
void write_diagnostic(std::string_view reason);

// The subject of a line about a file the run could not use: what it could
// not do, the role the file has in the run and its name, as in "cannot read
// worksheet 'letter.txt'". An empty role is left out.
std::string file_failure(std::string_view action, std::string_view role, std::string_view name);

// The system's text for an errno value ("No such file or directory").
std::string system_reason(int errno_value);

// fatal_error, with the diagnostic line written first.
[[noreturn]] void fatal_error_about(std::string_view text, std::string_view subject,
                                    std::string_view reason);

// The same for a failure that concerns no file.
[[noreturn]] void fatal_error_about(std::string_view text, std::string_view reason);

}  // namespace keyswap
