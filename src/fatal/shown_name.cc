#include "fatal/shown_name.h"

#include <cstdint>

#include "encoding/utf8.h"

namespace keyswap {

namespace {

// One character of a text: how many bytes it takes, whether a terminal
// shows it as it is, and whether a terminal acts on it. A byte that does
// not begin a well-formed UTF-8 sequence is a character of one byte, never
// printable, and a control where it is one of the 8-bit C1 controls.
struct Character {
  std::size_t size = 1;
  bool printable = false;
  bool control = false;
};

bool is_printable_code_point(std::uint32_t code) {
  if (is_control_code_point(code)) return false;  // C0, DEL and C1, CSI among them
  return code != 0x2028 && code != 0x2029;        // line and paragraph separators
}

Character character_at(std::string_view text, std::size_t at) {
  const std::size_t size = utf8_sequence_length(text, at);
  if (size == 0) {
    const auto lead = static_cast<unsigned char>(text[at]);
    return Character{1, false, lead >= 0x80 && lead < 0xA0};
  }
  const bool printable = is_printable_code_point(utf8_code_point(text, at, size));
  return Character{size, printable, !printable};
}

// Appends the escapes $'...' reads back as `bytes`: the C letter of the
// common controls, three octal digits for every other byte.
void append_escapes(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += '\\';
    switch (byte) {
      case '\a': out += 'a'; break;
      case '\b': out += 'b'; break;
      case '\t': out += 't'; break;
      case '\n': out += 'n'; break;
      case '\v': out += 'v'; break;
      case '\f': out += 'f'; break;
      case '\r': out += 'r'; break;
      default:
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
  }
}

// The whole name in single quotes, leaving them for $'...' around each run
// of characters that are not printable and for \' at each quote.
std::string shell_quoted(std::string_view name) {
  std::string out = "'";
  bool escaping = false;  // inside $'...'
  for (std::size_t at = 0; at < name.size();) {
    const Character character = character_at(name, at);
    const std::string_view bytes = name.substr(at, character.size);
    at += character.size;
    if (!character.printable) {
      if (!escaping) out += "'$'";
      escaping = true;
      append_escapes(out, bytes);
    } else if (bytes == "'") {
      out += "'\\''";
      escaping = false;
    } else {
      if (escaping) out += "''";
      escaping = false;
      out += bytes;
    }
  }
  out += '\'';
  return out;
}

}  // namespace

std::size_t printable_prefix(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const Character character = character_at(text, at);
    if (!character.printable) break;
    at += character.size;
  }
  return at;
}

bool is_printable_text(std::string_view text) { return printable_prefix(text) == text.size(); }

std::string shown_name(std::string_view name) {
  if (name.empty()) return "''";
  return is_printable_text(name) ? std::string(name) : shell_quoted(name);
}

std::string quoted_name(std::string_view name) {
  if (!is_printable_text(name)) return shell_quoted(name);
  std::string out = "'";
  out.append(name) += '\'';
  return out;
}

std::string escaped_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    Character character = character_at(text, at);
    if (!character.control) {
      out.append(text.substr(at, character.size));
      at += character.size;
      continue;
    }
    out += "$'";
    while (at < text.size() && character.control) {
      append_escapes(out, text.substr(at, character.size));
      at += character.size;
      if (at < text.size()) character = character_at(text, at);
    }
    out += '\'';
  }
  return out;
}

}  // namespace keyswap
