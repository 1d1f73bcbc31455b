#include "dictionary_tool/glossary_csv.h"
#include "i18n/localized.h"

namespace keyswap {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

std::size_t after_byte_order_mark(std::string_view bytes) {
  return bytes.starts_with(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
}

// A record's end at `at`: LF or CR LF. Returns its length, 0 when none.
std::size_t line_end_at(std::string_view bytes, std::size_t at) {
  if (bytes[at] == '\n') return 1;
  if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') return 2;
  return 0;
}

struct CsvReader {
  std::string_view bytes;
  char separator;
  std::size_t at;
};

// Reads the quoted field whose opening quote is at reader.at.
std::optional<CsvFault> read_quoted(CsvReader& reader, CsvField& field) {
  const std::size_t quote = reader.at++;
  for (;;) {
    if (reader.at >= reader.bytes.size()) {
      return CsvFault{quote, localized("the quoted field that starts here is not closed")};
    }
    const char c = reader.bytes[reader.at];
    if (c == '"') {
      if (reader.at + 1 < reader.bytes.size() && reader.bytes[reader.at + 1] == '"') {
        field.text += '"';
        field.origin.push_back(reader.at);
        reader.at += 2;
        continue;
      }
      ++reader.at;
      break;
    }
    field.text += c;
    field.origin.push_back(reader.at++);
  }
  if (reader.at < reader.bytes.size() && reader.bytes[reader.at] != reader.separator &&
      line_end_at(reader.bytes, reader.at) == 0) {
    return CsvFault{reader.at, localized("text after the closing quote of a field")};
  }
  return std::nullopt;
}

// Reads one field; leaves reader.at on the separator or line end after it,
// or at the end of the bytes.
std::optional<CsvFault> read_field(CsvReader& reader, CsvField& field) {
  field.start = reader.at;
  if (reader.at < reader.bytes.size() && reader.bytes[reader.at] == '"') {
    return read_quoted(reader, field);
  }
  while (reader.at < reader.bytes.size() && reader.bytes[reader.at] != reader.separator &&
         line_end_at(reader.bytes, reader.at) == 0) {
    field.text += reader.bytes[reader.at];
    field.origin.push_back(reader.at++);
  }
  return std::nullopt;
}

}  // namespace

char detect_separator(std::string_view bytes) {
  bool quoted = false;
  bool tab = false;
  bool semicolon = false;
  for (std::size_t at = after_byte_order_mark(bytes); at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (c == '"') {
      quoted = !quoted;  // a doubled quote toggles twice
    } else if (quoted) {
      continue;
    } else if (c == '\n') {
      break;
    } else if (c == ',') {
      return ',';
    } else if (c == '\t') {
      tab = true;
    } else if (c == ';') {
      semicolon = true;
    }
  }
  if (tab) return '\t';
  return semicolon ? ';' : ',';
}

std::optional<CsvFault> read_csv(std::string_view bytes, CsvTable& table) {
  table.separator = detect_separator(bytes);
  table.body = after_byte_order_mark(bytes);
  table.records.clear();
  CsvReader reader{bytes, table.separator, table.body};
  while (reader.at < bytes.size()) {
    const std::size_t blank = line_end_at(bytes, reader.at);
    if (blank > 0) {
      reader.at += blank;
      continue;
    }
    CsvRecord record;
    record.start = reader.at;
    for (;;) {
      CsvField field;
      if (std::optional<CsvFault> fault = read_field(reader, field)) return fault;
      record.fields.push_back(std::move(field));
      if (reader.at < bytes.size() && bytes[reader.at] == reader.separator) {
        ++reader.at;
        continue;
      }
      if (reader.at < bytes.size()) reader.at += line_end_at(bytes, reader.at);
      break;
    }
    table.records.push_back(std::move(record));
  }
  return std::nullopt;
}

TextPosition position_of(std::string_view bytes, std::size_t offset) {
  TextPosition position;
  for (std::size_t at = after_byte_order_mark(bytes); at < offset && at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++position.column;
    }
  }
  return position;
}

void append_csv_field(std::string& line, std::string_view field) {
  const bool blank_end = !field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                                            field.back() == ' ' || field.back() == '\t');
  if (!blank_end && field.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += field;
    return;
  }
  line += '"';
  for (char c : field) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace keyswap
