// What a word is in the texts coverage counts: a run of the letters and
// digits of the text's code page (so that "Prévision" and "Größe" in a
// version-4 worksheet stay whole), and which words are no words to
// translate: numbers and cell or range references.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary_tool/code_page.h"

namespace keyswap {

// The letters of a single-byte code page beyond ASCII: which bytes
// 0x80-0xFF are letters, each letter's small form in the page (itself
// when the page has none), and the UTF-8 of every byte.
struct PageLetters {
  std::array<bool, 256> letter{};  // ASCII letters and digits are not marked here
  std::array<unsigned char, 256> lower{};
  std::array<std::string, 256> utf8{};
};

// The letters of `page`; for none (UTF-8), no byte beyond ASCII is one.
PageLetters page_letters(CodePage page);

// `word` (letters of `letters`' page, any case) small and in UTF-8, as
// words with letters beyond ASCII are counted.
std::string counted_form(const PageLetters& letters, std::string_view word);

// The small form of the Unicode letter `code` (Latin, Greek, Cyrillic), or
// `code` itself.
std::uint32_t small_letter(std::uint32_t code);

// Whether the word text[start, end) is a number (digits only) or a cell
// reference: one to three letters, then digits ("A1", "AA12"), or one to
// three letters followed by '$' and a digit, as "$B$7" and "B$7" are
// split into words. A range's two ends ("A1..B5") are references each.
bool is_number_or_cell(std::string_view text, std::size_t start, std::size_t end);

}  // namespace keyswap
