// The letters of a version-4 worksheet's character set, as its labels are
// matched: a byte's case is that of its PC code page 850 form, and a byte is
// changed to its case partner only where both convert to code page 850 and
// back exactly, so that a letter never becomes one of the tables'
// approximations.
#pragma once

#include <array>
#include <utility>

#include "search/letter_case.h"
#include "worksheet/charset.h"

namespace keyswap {

// The small and capital letters of code page 850 beyond ASCII that form a
// pair.
inline constexpr std::array<std::pair<unsigned char, unsigned char>, 30> PC850_LETTER_PAIRS = {{
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
    {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
    {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
    {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED},
}};

// Small letters of code page 850 with no capital in it: y diaeresis, f
// hook, dotless i, sharp s, micro sign.
inline constexpr std::array<unsigned char, 5> PC850_SMALL_ONLY = {0x98, 0x9F, 0xD5, 0xE1, 0xE6};

// The letters of code page 850 itself.
inline constexpr CaseRule PC850_CASE = [] {
  CaseRule rule = ASCII_CASE;
  for (auto [small, capital] : PC850_LETTER_PAIRS) {
    rule.kind[small] = LetterKind::lower;
    rule.kind[capital] = LetterKind::upper;
    rule.upper[small] = capital;
    rule.lower[capital] = small;
  }
  for (unsigned char small : PC850_SMALL_ONLY) rule.kind[small] = LetterKind::lower;
  return rule;
}();

// The letters of a version-4 worksheet's character set.
inline constexpr CaseRule SHEET_CASE = [] {
  CaseRule rule;
  // `partner` of the PC form of `byte`, as a worksheet byte, where both
  // convert there and back exactly; `byte` itself otherwise.
  auto changed = [](unsigned char byte, const std::array<unsigned char, 256>& partner) {
    const unsigned char pc = sheet_to_pc[byte];
    const unsigned char other = partner[pc];
    const unsigned char other_sheet = pc_to_sheet[other];
    const bool exact = pc_to_sheet[pc] == byte && sheet_to_pc[other_sheet] == other;
    return other != pc && exact ? other_sheet : byte;
  };
  for (unsigned c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    rule.kind[c] = PC850_CASE.kind[sheet_to_pc[byte]];
    rule.upper[c] = changed(byte, PC850_CASE.upper);
    rule.lower[c] = changed(byte, PC850_CASE.lower);
  }
  return rule;
}();

}  // namespace keyswap
