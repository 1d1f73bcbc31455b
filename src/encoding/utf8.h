// UTF-8 as every part of keyswap reads it: a sequence is well formed when
// it is the shortest form of a code point that is neither a surrogate nor
// above U+10FFFF, and whole. The diagnostics, the batch's reports and the
// dictionary tool's checks and views decide with these functions which
// bytes they may pass on as text, so that all of them agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keyswap {

// The length of the well-formed sequence that starts at `at` (1 for an
// ASCII byte), or 0 where none does: a continuation byte, a lead byte no
// sequence begins with, an overlong form, a surrogate, a code point above
// U+10FFFF, or a sequence the end of the text cuts short.
constexpr std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The bounds of the second byte: for some lead bytes narrower than those
  // of every continuation byte, which is what shuts out overlong forms
  // (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// The code point of the well-formed sequence of `length` bytes at `at`, as
// utf8_sequence_length measured it.
constexpr std::uint32_t utf8_code_point(std::string_view text, std::size_t at, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::uint32_t code = length == 1 ? lead : lead & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
  }
  return code;
}

// Where the first byte at or after `at` lies that begins no well-formed
// sequence; npos when the rest of the text is UTF-8.
constexpr std::size_t first_invalid_utf8(std::string_view text, std::size_t at = 0) {
  while (at < text.size()) {
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

constexpr bool is_utf8(std::string_view text) {
  return first_invalid_utf8(text) == std::string_view::npos;
}

// Whether a code point is a control character, C0, DEL or C1: what a
// terminal may act on rather than show.
constexpr bool is_control_code_point(std::uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

// The length of the well-formed sequence at `at` when its character is no
// control character, or 0: the bytes a report may pass on as they are.
constexpr std::size_t printable_utf8_length(std::string_view text, std::size_t at) {
  const std::size_t length = utf8_sequence_length(text, at);
  if (length == 0 || is_control_code_point(utf8_code_point(text, at, length))) return 0;
  return length;
}

}  // namespace keyswap
