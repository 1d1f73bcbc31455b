#include "dictionary_tool/word_letters.h"

#include <cstdint>

namespace keyswap {

namespace {

std::uint32_t code_point_of(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const std::size_t length = utf8.size();
  std::uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
  }
  return code;
}

// The Latin, Greek and Cyrillic letters the single-byte code pages hold.
bool is_letter_code(std::uint32_t code) {
  if (code == 0xAA || code == 0xB5 || code == 0xBA) return true;
  if (code >= 0xC0 && code <= 0x24F) return code != 0xD7 && code != 0xF7;
  return (code >= 0x386 && code <= 0x3FF) || (code >= 0x400 && code <= 0x4FF);
}

}  // namespace

std::uint32_t small_letter(std::uint32_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7) ||
      (code >= 0x391 && code <= 0x3AB) || (code >= 0x410 && code <= 0x42F)) {
    return code + 0x20;
  }
  if (code >= 0x400 && code <= 0x40F) return code + 0x50;
  if (code == 0x178) return 0xFF;
  const bool even_capital = (code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177);
  const bool odd_capital = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
  if ((even_capital && code % 2 == 0) || (odd_capital && code % 2 == 1)) return code + 1;
  return code;
}

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

PageLetters page_letters(CodePage page) {
  PageLetters letters;
  for (unsigned value = 0; value < 0x100; ++value) {
    letters.lower[value] = static_cast<unsigned char>(value);
    const std::string byte(1, static_cast<char>(value));
    if (value < 0x80) {
      letters.utf8[value] = byte;
      if (is_ascii_letter(byte[0])) letters.lower[value] = static_cast<unsigned char>(value | 0x20);
      continue;
    }
    if (page == CodePage::none) continue;
    std::string utf8;
    if (to_utf8(page, byte, utf8).has_value()) continue;
    letters.utf8[value] = utf8;
    letters.letter[value] = is_letter_code(code_point_of(utf8));
  }
  if (page == CodePage::none) return letters;
  for (unsigned value = 0x80; value < 0x100; ++value) {
    if (!letters.letter[value]) continue;
    const std::uint32_t small = small_letter(code_point_of(letters.utf8[value]));
    for (unsigned other = 0x80; other < 0x100; ++other) {
      if (letters.letter[other] && code_point_of(letters.utf8[other]) == small) {
        letters.lower[value] = static_cast<unsigned char>(other);
        break;
      }
    }
  }
  return letters;
}

std::string counted_form(const PageLetters& letters, std::string_view word) {
  std::string form;
  form.reserve(word.size() * 2);
  for (char c : word) form += letters.utf8[letters.lower[static_cast<unsigned char>(c)]];
  return form;
}

bool is_number_or_cell(std::string_view text, std::size_t start, std::size_t end) {
  std::size_t at = start;
  while (at < end && is_ascii_letter(text[at])) ++at;
  const std::size_t letters = at - start;
  if (letters > 3) return false;
  while (at < end && is_digit(text[at])) ++at;
  if (at != end) return false;
  if (letters == 0 || at > start + letters) return true;
  // Letters alone: a column with '$' and its row after it.
  return end + 1 < text.size() && text[end] == '$' && is_digit(text[end + 1]);
}

}  // namespace keyswap
