// ASCII-only character rules used throughout reading and matching: the
// dictionary lowercases its keywords with them, and the search tells words
// apart and folds the text with the same rules.
#pragma once

namespace keyswap {

constexpr bool is_alphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace keyswap
