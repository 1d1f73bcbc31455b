// The case of a keyword's occurrence carried over to its replacement: a
// replacement written where the text has TOTAL is written in capitals, one
// written where it has Total starts with a capital.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dictionary/ascii.h"

namespace keyswap {

enum class LetterKind : std::uint8_t { other, lower, upper };

// The letters of one character set, byte by byte: what each byte is, and
// its capital and small form (the byte itself where it has none). A text's
// occurrences are judged, and its replacements changed, in the set the text
// is stored in.
struct CaseRule {
  std::array<LetterKind, 256> kind{};
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

// The ASCII letters; every other byte is no letter.
inline constexpr CaseRule ASCII_CASE = [] {
  CaseRule rule;
  for (unsigned c = 0; c < 256; ++c) {
    rule.upper[c] = static_cast<unsigned char>(c);
    rule.lower[c] = ascii_lower(static_cast<unsigned char>(c));
    if (c >= 'a' && c <= 'z') {
      rule.kind[c] = LetterKind::lower;
      rule.upper[c] = static_cast<unsigned char>(c - ('a' - 'A'));
    } else if (c >= 'A' && c <= 'Z') {
      rule.kind[c] = LetterKind::upper;
    }
  }
  return rule;
}();

// Changes the `length` bytes of a replacement at `replacement` to the case
// pattern of the occurrence `matched` it replaces: all capitals where the
// occurrence has letters and none of them small (more than one), a capital
// first letter where its one letter is a capital or its first letter is a
// capital and every other small, and as they are otherwise.
void apply_case(const CaseRule& rule, std::string_view matched, char* replacement,
                std::size_t length);

}  // namespace keyswap
