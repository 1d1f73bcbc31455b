#include "dictionary_tool/language_names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "dictionary_tool/code_page.h"
#include "dictionary_tool/word_letters.h"

namespace keyswap {

namespace {

// In small letters, as small_letters makes them.
constexpr std::string_view LANGUAGE_NAMES[] = {
    "bulgarian",
    "\xD0\xB1\xD1\x8A\xD0\xBB\xD0\xB3\xD0\xB0\xD1\x80\xD1\x81\xD0\xBA\xD0\xB8",
    "croatian",
    "hrvatski",
    "czech",
    "\xC4\x8D"
    "e\xC5\xA1tina",
    "danish",
    "dansk",
    "dutch",
    "nederlands",
    "english",
    "estonian",
    "eesti",
    "finnish",
    "suomi",
    "french",
    "fran\xC3\xA7"
    "ais",
    "german",
    "deutsch",
    "greek",
    "\xCE\xB5\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
    "hungarian",
    "magyar",
    "irish",
    "gaeilge",
    "italian",
    "italiano",
    "latvian",
    "latvie\xC5\xA1u",
    "lithuanian",
    "lietuvi\xC5\xB3",
    "maltese",
    "malti",
    "polish",
    "polski",
    "portuguese",
    "portugu\xC3\xAAs",
    "romanian",
    "rom\xC3\xA2n\xC4\x83",
    "slovak",
    "sloven\xC4\x8Dina",
    "slovenian",
    "slovene",
    "sloven\xC5\xA1\xC4\x8Dina",
    "spanish",
    "espa\xC3\xB1ol",
    "swedish",
    "svenska",
    "norwegian",
    "norsk",
    "catalan",
    "catal\xC3\xA0",
    "turkish",
    "t\xC3\xBCrk\xC3\xA7"
    "e",
    "russian",
    "\xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
    "ukrainian",
    "\xD1\x83\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0",
    "chinese",
    "japanese",
};

void append_utf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string small_letters(std::string_view text) {
  std::string small;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0 || length == 4) {
      small += text.substr(at, std::max<std::size_t>(length, 1));
      at += std::max<std::size_t>(length, 1);
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    std::uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
      code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    }
    append_utf8(small, small_letter(code));
    at += length;
  }
  return small;
}

bool is_language_name(std::string_view text) {
  const std::string name = small_letters(trimmed(text));
  return !name.empty() && std::find(std::begin(LANGUAGE_NAMES), std::end(LANGUAGE_NAMES), name) !=
                              std::end(LANGUAGE_NAMES);
}

}  // namespace keyswap
