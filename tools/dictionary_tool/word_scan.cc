#include "dictionary_tool/word_scan.h"

#include <cstring>

#include "search/simd.h"

namespace keyswap {

namespace {

constexpr std::size_t WINDOW = 64;

// The bytes of `bytes` from `low` to `high`, all ones each: shifted so
// that `low` becomes the least signed byte, a range test is one signed
// comparison, whatever the byte (those from 0x80 on included).
simd::Bytes between(simd::Bytes bytes, unsigned low, unsigned high) {
  const simd::Bytes shifted = simd::sub8(bytes, simd::splat8(static_cast<int>(low) - 0x80));
  return simd::less8(shifted, simd::splat8(static_cast<int>(high - low) + 1 - 0x80));
}

// One bit per byte of the sixteen at `at` that is an ASCII letter or
// digit, or a byte 0x80-0xFF marked in `high_letters`, the first byte
// lowest. Setting the bit 0x20 lowercases letters and maps no other byte
// into a-z; bytes of 0x80 and above stay there.
unsigned sixteen_word_bits(const char* at, const std::array<bool, 256>* high_letters) {
  const simd::Bytes bytes = simd::load(at);
  const simd::Bytes marked = simd::bit_or(between(bytes, '0', '9'),
                                          between(simd::bit_or(bytes, simd::splat8(0x20)), 'a', 'z'));
  unsigned bits = simd::mask8(marked);
  if (high_letters == nullptr) return bits;
  for (unsigned high = simd::mask8(bytes); high != 0; high &= high - 1) {
    const auto i = static_cast<unsigned>(std::countr_zero(high));
    if ((*high_letters)[static_cast<unsigned char>(at[i])]) bits |= 1U << i;
  }
  return bits;
}

// The window from `base` on, without the bytes past the end of the text.
std::uint64_t window_bits(std::string_view text, std::size_t base,
                          const std::array<bool, 256>* high_letters) {
  const char* at = text.data() + base;
  const std::uint64_t bits =
      static_cast<std::uint64_t>(sixteen_word_bits(at, high_letters)) |
      (static_cast<std::uint64_t>(sixteen_word_bits(at + 16, high_letters)) << 16) |
      (static_cast<std::uint64_t>(sixteen_word_bits(at + 32, high_letters)) << 32) |
      (static_cast<std::uint64_t>(sixteen_word_bits(at + 48, high_letters)) << 48);
  const std::size_t left = text.size() - base;
  return left >= WINDOW ? bits : bits & ((std::uint64_t{1} << left) - 1);
}

}  // namespace

void next_word_window(WordScan& scan) {
  // A word that runs on from the window before does not start in this one.
  const std::uint64_t runs_on = scan.in_word >> (WINDOW - 1);
  scan.base += WINDOW;
  scan.in_word = window_bits(scan.text, scan.base, scan.high_letters);
  scan.starts = scan.in_word & ~((scan.in_word << 1) | runs_on);
}

WordScan start_word_scan(std::string& copy, std::string_view text, std::size_t readable,
                         const std::array<bool, 256>* high_letters) {
  WordScan scan;
  scan.text = text;
  scan.high_letters = high_letters;
  if (readable < WORD_SCAN_PADDING) {
    copy.assign(text);
    copy.append(WORD_SCAN_PADDING, '\0');
    scan.text = std::string_view(copy).substr(0, text.size());
  }
  scan.in_word = window_bits(scan.text, 0, scan.high_letters);
  scan.starts = scan.in_word & ~(scan.in_word << 1);
  return scan;
}

}  // namespace keyswap
