/*
 * Guesses the separator of a glossary from its first record and quotes single fields for writing.
 * Neither function keeps any state.
 */
#include "dictionary_tool/glossary_csv.h"

namespace keyswap {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

std::size_t after_byte_order_mark(std::string_view bytes) {
  return bytes.starts_with(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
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
      // A comma outside quotes settles it at once, even after a tab or semicolon; those two are
      // only remembered until the record ends.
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

void append_csv_field(std::string& line, std::string_view field) {
  const bool blank_end = !field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                                            field.back() == ' ' || field.back() == '\t');
  // Plain fields go out unquoted. Semicolons and inner tabs need no quotes, since the records
  // written here are separated by commas.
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
