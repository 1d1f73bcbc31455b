/*
 * Turns bytes from files into printable text in the reader's character set. shown_text prepares a
 * ShownText once for a code page, and shown_line then sends bytes through for_each_shown_piece,
 * which looks up that table or, for a UTF-8 source, calls the shown_detail helpers one character
 * at a time. reader_of_locale reads the locale already set in the process, and grouped uses its
 * result for figures.
 */
#include "dictionary_tool/shown_text.h"

#include <climits>
#include <clocale>
#include <langinfo.h>

#include <array>
#include <cstdint>
#include <optional>

#include "encoding/utf8.h"

namespace keyswap {

namespace {

bool names_utf8(std::string_view charset) { return charset == "UTF-8" || charset == "utf8"; }

}  // namespace

namespace shown_detail {

std::size_t utf8_character(std::string_view bytes, std::size_t at, bool& control) {
  // An invalid sequence has length 0, and the test for that comes first so that no code point is
  // read from it; control is then false.
  const std::size_t length = utf8_sequence_length(bytes, at);
  control = length > 0 && is_control_code_point(utf8_code_point(bytes, at, length));
  return length;
}

std::string utf8_in_reader_set(const ShownText& shown, std::string_view character) {
  if (shown.utf8_reader) return std::string(character);
  std::string form;
  if (!utf8_to_charset(shown.reader, character, form)) form.clear();
  return form;
}

std::string escaped_byte(unsigned char byte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  return std::string("\\x") + HEX[byte >> 4] + HEX[byte & 0xF];
}

}  // namespace shown_detail

Reader reader_of_locale() {
  Reader reader;
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset != nullptr && *codeset != '\0') reader.charset = codeset;
  const lconv* numbers = ::localeconv();
  if (numbers != nullptr && numbers->thousands_sep != nullptr && numbers->grouping != nullptr) {
    // Each byte of grouping is the size of one group; the first is used for the whole figure. With
    // 0 or CHAR_MAX there, the separator stays empty and grouped leaves digits alone.
    const char first = numbers->grouping[0];
    if (first > 0 && first != CHAR_MAX) {
      reader.thousands_separator = numbers->thousands_sep;
      reader.group = static_cast<unsigned char>(first);
    }
  }
  return reader;
}

std::string grouped(std::uint64_t value, const Reader& reader) {
  std::string digits = std::to_string(value);
  if (reader.thousands_separator.empty() || reader.group == 0) return digits;
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: 1234567 in groups of 3 gets a separator at i = 1 (6 left)
    // and i = 4 (3 left), giving 1,234,567. Without i > 0, 123456 would begin with one.
    if (i > 0 && (digits.size() - i) % reader.group == 0) text += reader.thousands_separator;
    text += digits[i];
  }
  return text;
}

ShownText shown_text(CodePage page, std::string_view reader) {
  ShownText shown;
  shown.reader = std::string(reader);
  shown.utf8_reader = names_utf8(reader);
  shown.utf8_source = page == CodePage::none;
  if (shown.utf8_source) return shown;
  // A single-byte page gives each byte one character, so a table of 256
  // forms shows any text of it.
  for (unsigned value = 0x80; value < 0x100; ++value) {
    const std::string byte(1, static_cast<char>(value));
    std::string utf8;
    // A byte skipped here keeps an empty form, which for_each_shown_piece takes as the sign to
    // escape it.
    if (to_utf8(page, byte, utf8).has_value() || utf8.empty()) continue;
    if (is_control_code_point(utf8_code_point(utf8, 0, utf8_sequence_length(utf8, 0)))) continue;
    shown.forms[value] = shown_detail::utf8_in_reader_set(shown, utf8);
  }
  return shown;
}

ShownText shown_ascii() {
  ShownText shown;
  shown.escape_high = true;
  return shown;
}

std::string shown_line(const ShownText& shown, std::string_view bytes) {
  std::string line;
  line.reserve(bytes.size());
  for_each_shown_piece(shown, bytes, [&line](std::string_view piece, bool) { line += piece; });
  return line;
}

std::string in_reader_set(const ShownText& shown, std::string_view text,
                          std::string_view fallback) {
  if (shown.utf8_reader) return std::string(text);
  std::string form;
  if (!utf8_to_charset(shown.reader, text, form)) return std::string(fallback);
  return form;
}

}  // namespace keyswap
