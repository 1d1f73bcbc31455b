#include "dictionary_tool/language_names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "dictionary_tool/word_letters.h"
#include "encoding/utf8.h"

namespace keyswap {

namespace {

// In small letters, as small_letters makes them: in English, then in the
// language itself.
constexpr std::string_view LANGUAGE_NAMES[] = {
    "bulgarian",
    "\u0431\u044A\u043B\u0433\u0430\u0440\u0441\u043A\u0438",
    "croatian",
    "hrvatski",
    "czech",
    "\u010De\u0161tina",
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
    "fran\u00E7ais",
    "german",
    "deutsch",
    "greek",
    "\u03B5\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC",
    "hungarian",
    "magyar",
    "irish",
    "gaeilge",
    "italian",
    "italiano",
    "latvian",
    "latvie\u0161u",
    "lithuanian",
    "lietuvi\u0173",
    "maltese",
    "malti",
    "polish",
    "polski",
    "portuguese",
    "portugu\u00EAs",
    "romanian",
    "rom\u00E2n\u0103",
    "slovak",
    "sloven\u010Dina",
    "slovenian",
    "sloven\u0161\u010Dina",
    "slovene",
    "spanish",
    "espa\u00F1ol",
    "swedish",
    "svenska",
    "norwegian",
    "norsk",
    "catalan",
    "catal\u00E0",
    "turkish",
    "t\u00FCrk\u00E7e",
    "russian",
    "\u0440\u0443\u0441\u0441\u043A\u0438\u0439",
    "ukrainian",
    "\u0443\u043A\u0440\u0430\u0457\u043D\u0441\u044C\u043A\u0430",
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
    append_utf8(small, small_letter(utf8_code_point(text, at, length)));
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
