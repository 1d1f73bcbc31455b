// Text from a file shown to a person: the bytes of a code page decoded to
// the reader's character set, so that a German label reads "Größe" and not
// its code-page bytes. Control characters (C0, DEL, C1) and bytes that
// have no character in the reader's set are escaped as \xHH, so that
// nothing from a file can steer a terminal and every shown text stays on
// its line; reports double the backslash as well, so that their escapes
// read one way. Every view of keyswap-dict shows file text through here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary_tool/code_page.h"

namespace keyswap {

struct ShownText {
  // The bytes are UTF-8 (CodePage::none) rather than one byte a character.
  bool utf8_source = false;
  // Bytes 0x80-0xFF are shown escaped whatever they are: the file's code
  // page is not known.
  bool escape_high = false;
  bool utf8_reader = true;  // the reader's set is UTF-8
  bool double_backslash = true;
  std::string reader;  // its name, as iconv takes it
  // For a single-byte page: each byte's character in the reader's set;
  // empty where it is shown escaped.
  std::array<std::string, 256> forms{};
};

// What a person's locale asks of the text shown to them: its character
// set, and how it groups the digits of a figure (1,234,567 or 1.234.567).
struct Reader {
  std::string charset = "UTF-8";
  std::string thousands_separator;  // empty: figures are not grouped
  std::size_t group = 3;            // digits to a group
};

// The reader of the locale the program has set (setlocale(LC_ALL, "")):
// nl_langinfo(CODESET), UTF-8 when it names none, and localeconv()'s
// grouping.
Reader reader_of_locale();

// `value` with its digits grouped as the reader groups them.
std::string grouped(std::uint64_t value, const Reader& reader);

// How text in `page` is shown in the character set `reader`.
ShownText shown_text(CodePage page, std::string_view reader);

// Bytes of an unknown code page: ASCII shown, every other byte escaped.
ShownText shown_ascii();

// Calls piece(text, false) for each run of characters shown as they are,
// already in the reader's set, and piece(byte_as_text, true) with "\xHH"
// for each byte shown escaped; with double_backslash, a backslash is a
// piece "\\" of its own, marked as shown as it is.
template <typename Piece>
void for_each_shown_piece(const ShownText& shown, std::string_view bytes, Piece piece);

// `bytes` shown as one line of plain text: escapes as \xHH, a backslash as
// a doubled one.
std::string shown_line(const ShownText& shown, std::string_view bytes);

// `text` (UTF-8, made by the program) in the reader's set, or `fallback`
// when the set lacks one of its characters.
std::string in_reader_set(const ShownText& shown, std::string_view text, std::string_view fallback);

namespace shown_detail {

// The length of the character at `at` in UTF-8 bytes and whether it is
// shown as it is; 0 when no valid sequence starts there.
std::size_t utf8_character(std::string_view bytes, std::size_t at, bool& control);

// The reader's form of the UTF-8 character `character`; empty when the
// reader's set lacks it.
std::string utf8_in_reader_set(const ShownText& shown, std::string_view character);

std::string escaped_byte(unsigned char byte);

}  // namespace shown_detail

template <typename Piece>
void for_each_shown_piece(const ShownText& shown, std::string_view bytes, Piece piece) {
  std::size_t run = 0;  // start of the run of bytes shown as they are
  std::size_t at = 0;
  // A run of ASCII is the same in every set the reader may have, so it is
  // handed on whole.
  const auto flush = [&](std::size_t end) {
    if (end > run) piece(bytes.substr(run, end - run), false);
  };
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte >= 0x20 && byte < 0x7F && (byte != '\\' || !shown.double_backslash)) {
      ++at;
      continue;
    }
    flush(at);
    if (byte == '\\') {
      piece("\\\\", false);
      run = ++at;
      continue;
    }
    std::size_t length = 1;
    std::string form;
    if (byte >= 0x80 && !shown.escape_high) {
      if (shown.utf8_source) {
        bool control = false;
        length = shown_detail::utf8_character(bytes, at, control);
        if (length > 0 && !control) {
          form = shown_detail::utf8_in_reader_set(shown, bytes.substr(at, length));
        }
        if (form.empty()) length = 1;
      } else {
        form = shown.forms[byte];
      }
    }
    if (form.empty()) {
      piece(shown_detail::escaped_byte(byte), true);
    } else {
      piece(form, false);
    }
    at += length;
    run = at;
  }
  flush(at);
}

}  // namespace keyswap
