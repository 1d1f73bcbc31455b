// ASCII-only character rules used throughout reading and matching: the
// dictionary lowercases its keywords with them, and the search tells words
// apart and folds the text with the same rules.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace keyswap {

constexpr bool is_alphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The same as a table, for loops over every byte of a dictionary, where one
// lookup costs less than the three range tests and their branches.
inline constexpr std::array<bool, 256> ALPHANUMERIC = [] {
  std::array<bool, 256> table{};
  for (unsigned c = 0; c < 256; ++c) table[c] = is_alphanumeric(static_cast<unsigned char>(c));
  return table;
}();
constexpr unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// A copy of the text with ASCII letters lowered and every other byte kept,
// whatever the locale: names read from files compare the same in every one.
inline std::string ascii_lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
  return lowered;
}

}  // namespace keyswap
