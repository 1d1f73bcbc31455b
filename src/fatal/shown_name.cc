#include "fatal/shown_name.h"

#include <cstdint>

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

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool is_printable_code_point(std::uint32_t code) {
  if (code < 0x20 || code == 0x7F) return false;
  if (code >= 0x80 && code < 0xA0) return false;  // C1 controls, CSI among them
  return code != 0x2028 && code != 0x2029;        // line and paragraph separators
}

Character of_code_point(std::size_t size, std::uint32_t code) {
  const bool printable = is_printable_code_point(code);
  return {size, printable, !printable};
}

Character character_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const Character not_utf8{1, false, lead >= 0x80 && lead < 0xA0};
  if (lead < 0x80) return of_code_point(1, lead);
  std::size_t size = 0;
  std::uint32_t code = 0;
  std::uint32_t least = 0;  // the smallest code point of that size: shorter forms are overlong
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07u;
    least = 0x10000;
  } else {
    return not_utf8;
  }
  if (text.size() - at < size) return not_utf8;
  for (std::size_t i = 1; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(byte)) return not_utf8;
    code = (code << 6) | (byte & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (code < least || code > 0x10FFFF || surrogate) return not_utf8;
  return of_code_point(size, code);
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
