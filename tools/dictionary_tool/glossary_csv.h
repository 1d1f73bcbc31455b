// Comma- or tab-separated glossaries, with the quoting of RFC 4180: a
// field in double quotes may hold the separator, line ends and quotes
// (doubled). glossary_reader reads them; this is what reading and writing
// share.
#pragma once

#include <string>
#include <string_view>

namespace keyswap {

// The separator of a glossary, judged by its first record: a tab when it
// has a tab and no comma outside quotes, a semicolon when it has a
// semicolon and neither of those, a comma otherwise. A UTF-8 byte order
// mark first is passed over.
char detect_separator(std::string_view bytes);

// Appends `field` to `line`, in double quotes (its quotes doubled) when it
// holds a comma, a quote, a CR or LF, or a blank at either end.
void append_csv_field(std::string& line, std::string_view field);

}  // namespace keyswap
