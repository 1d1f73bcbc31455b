// Comma- or tab-separated glossaries, read and written with the quoting of
// RFC 4180: a field in double quotes may hold the separator, line ends and
// quotes (doubled). Every byte read keeps its place in the file, so that a
// fault in a term can be reported by line and column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keyswap {

struct CsvField {
  std::string text;                 // without its quotes, doubled quotes undone
  std::vector<std::size_t> origin;  // per byte of `text`, its offset in the file
  std::size_t start = 0;            // offset of the field's first byte (its quote, if any)
};

struct CsvRecord {
  std::vector<CsvField> fields;
  std::size_t start = 0;  // offset of the record's first byte
};

struct CsvFault {
  std::size_t at = 0;  // offset in the file
  std::string reason;
};

struct CsvTable {
  char separator = ',';
  std::size_t body = 0;  // offset after a UTF-8 byte order mark, 0 when there is none
  std::vector<CsvRecord> records;
};

// The separator of a glossary, judged by its first record: a tab when it
// has a tab and no comma outside quotes, a semicolon when it has a
// semicolon and neither of those, a comma otherwise.
char detect_separator(std::string_view bytes);

// Reads every record of `bytes` (a UTF-8 byte order mark first is skipped;
// records end with LF or CR LF, the last one may lack it; an empty line is
// no record). Unquoted fields are taken as they stand, a quote inside
// included. Returns the first fault: a quoted field not closed, text after
// a closing quote.
std::optional<CsvFault> read_csv(std::string_view bytes, CsvTable& table);

// The line and column (both from 1; the column counts UTF-8 characters, the
// byte order mark not among them) of the byte at `offset`.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};
TextPosition position_of(std::string_view bytes, std::size_t offset);

// Appends `field` to `line`, in double quotes (its quotes doubled) when it
// holds a comma, a quote, a CR or LF, or a blank at either end.
void append_csv_field(std::string& line, std::string_view field);

}  // namespace keyswap
