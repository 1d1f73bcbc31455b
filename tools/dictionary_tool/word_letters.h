// What a word is in the texts coverage counts: a run of the letters and
// digits of the text's code page (so that "Prévision" and "Größe" in a
// version-4 worksheet stay whole), and which words are no words to
// translate: numbers and cell or range references.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary_tool/code_page.h"
#include "search/substitute.h"

namespace keyswap {

// The letters of a single-byte code page beyond ASCII: which bytes
// 0x80-0xFF are letters, each letter's small form in the page (itself
// when the page has none), and the UTF-8 of every byte.
struct PageLetters {
  std::array<bool, 256> letter{};  // ASCII letters and digits are not marked here
  std::array<unsigned char, 256> lower{};
  // Each byte's character in UTF-8: its length and bytes.
  struct Utf8 {
    unsigned char length = 0;
    std::array<char, 3> bytes{};
  };
  std::array<Utf8, 256> utf8{};
};

// The letters of `page`; for none (UTF-8), no byte beyond ASCII is one.
PageLetters page_letters(CodePage page);

// The letters of bytes stored in another set, each read as `to_page` makes
// it a byte of `letters`' page: a word is found, and its counted form made,
// where it is stored, without a copy in the page. Exact where `to_page`
// keeps ASCII as it is and sends no other byte below 0x80 to a letter or
// digit, as the worksheet set's map into PC code page 850 does.
PageLetters letters_through(const PageLetters& letters, const ByteMap& to_page);

// `word` (letters of `letters`' page, any case) small and in UTF-8, as
// words with letters beyond ASCII are counted; written to `form`.
void counted_form(const PageLetters& letters, std::string_view word, std::string& form);
std::string counted_form(const PageLetters& letters, std::string_view word);

// The small form of the Unicode letter `code` (Latin, Greek, Cyrillic), or
// `code` itself.
std::uint32_t small_letter(std::uint32_t code);

// Whether the word text[start, end) is a number (digits only) or a cell
// reference: one to three letters, then digits ("A1", "AA12"), or one to
// three letters followed by '$' and a digit, as "$B$7" and "B$7" are
// split into words. A range's two ends ("A1..B5") are references each.
// Asked of every word counted, so kept in the header.
inline bool is_number_or_cell(std::string_view text, std::size_t start, std::size_t end) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  std::size_t at = start;
  if (!digit(text[end - 1])) {
    // Most words end with a letter: a reference only as the column of
    // "$B$7", one to three letters with '$' and a digit after them. The
    // bytes after the word are looked at first, and past the text's end as
    // its last byte (a letter or a '$', no digit), so that no branch hangs
    // on the word's length or place.
    const std::size_t last = text.size() - 1;
    if (text[std::min(end, last)] != '$' || !digit(text[std::min(end + 1, last)]) ||
        end - start > 3) {
      return false;
    }
    while (at < end && letter(text[at])) ++at;
    return at == end;
  }
  while (at < end && letter(text[at])) ++at;
  if (at - start > 3) return false;
  while (at < end && digit(text[at])) ++at;
  return at == end;
}

}  // namespace keyswap
