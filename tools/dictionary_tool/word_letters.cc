/*
 * Turns bytes of a single-byte code page into the lowercase UTF-8 under which words are counted.
 * page_letters builds three tables per page: the UTF-8 of each byte, which high bytes are letters,
 * and each byte's small form. letters_through folds a stored byte set's map into such tables, so
 * that the same lookup works on the stored bytes. Both leave counted_form one path per byte, first
 * through lower, then through utf8, so a table filled otherwise must keep lower's results valid as
 * indexes into utf8.
 */
#include "dictionary_tool/word_letters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dictionary/ascii.h"

namespace keyswap {

namespace {

std::uint32_t code_point_of_text(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const std::size_t length = utf8.size();
  // The mask strips the lead byte's length marker: for C3 A9 it is 0xFF >> 3 = 0x1F, which leaves
  // 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
  std::uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
  }
  return code;
}

std::uint32_t code_point_of(const PageLetters::Utf8& form) {
  return code_point_of_text(std::string_view(form.bytes.data(), form.length));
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
  // These capitals lie 0x50 below their small letters, not 0x20: 0x401 becomes 0x451.
  if (code >= 0x400 && code <= 0x40F) return code + 0x50;
  if (code == 0x178) return 0xFF;
  // Here capital and small letter are neighbours, and the capital's parity differs by stretch:
  // 0x100 goes to 0x101, but 0x139 to 0x13A. An odd code in an even stretch is already small and
  // falls through unchanged.
  const bool even_capital = (code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177);
  const bool odd_capital = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
  if ((even_capital && code % 2 == 0) || (odd_capital && code % 2 == 1)) return code + 1;
  return code;
}

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

PageLetters page_letters(CodePage page) {
  PageLetters letters;
  for (unsigned value = 0; value < 0x100; ++value) {
    letters.lower[value] = static_cast<unsigned char>(value);
    const std::string byte(1, static_cast<char>(value));
    if (value < 0x80) {
      letters.utf8[value] = PageLetters::Utf8{1, {byte[0], 0, 0}};
      if (is_ascii_letter(byte[0])) letters.lower[value] = static_cast<unsigned char>(value | 0x20);
      continue;
    }
    if (page == CodePage::none) continue;
    std::string utf8;
    // A byte skipped here keeps length 0 and is no letter, so counted_form writes nothing for it.
    if (to_utf8(page, byte, utf8).has_value() || utf8.empty() || utf8.size() > 3) continue;
    PageLetters::Utf8& form = letters.utf8[value];
    form.length = static_cast<unsigned char>(utf8.size());
    std::copy(utf8.begin(), utf8.end(), form.bytes.begin());
    letters.letter[value] = is_letter_code(code_point_of(form));
  }
  if (page == CodePage::none) return letters;
  // A second pass, because a small letter may stand at a higher byte than its capital: the UTF-8
  // and letter marks of the whole page must be there first. A capital whose small letter the page
  // lacks keeps itself.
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

PageLetters letters_through(const PageLetters& letters, const ByteMap& to_page) {
  PageLetters through;
  for (unsigned value = 0; value < 0x100; ++value) {
    const unsigned char in_page = to_page[value];
    // The counted form lowercases through the page: its small letter's
    // UTF-8 stands for the stored byte itself.
    through.lower[value] = static_cast<unsigned char>(value);
    through.utf8[value] = letters.utf8[letters.lower[in_page]];
    // A high byte that the map sends to an ASCII letter or digit must be marked too, since the
    // page's own table leaves those unmarked.
    through.letter[value] = value >= 0x80 && (letters.letter[in_page] || is_alphanumeric(in_page));
  }
  return through;
}

void counted_form(const PageLetters& letters, std::string_view word, std::string& form) {
  // Room for three bytes per input byte, because each copy below writes three whatever the
  // character's length. "Größe" in a single-byte page gets 15 bytes and is cut to 7 at the end.
  // `word` must not point into `form`, which is overwritten.
  form.resize(word.size() * 3);
  std::size_t length = 0;
  for (char c : word) {
    const PageLetters::Utf8& utf8 = letters.utf8[letters.lower[static_cast<unsigned char>(c)]];
    std::memcpy(form.data() + length, utf8.bytes.data(), 3);
    length += utf8.length;
  }
  form.resize(length);
}

std::string counted_form(const PageLetters& letters, std::string_view word) {
  std::string form;
  counted_form(letters, word, form);
  return form;
}

}  // namespace keyswap
