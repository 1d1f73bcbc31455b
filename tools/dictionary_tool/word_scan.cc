#include "dictionary_tool/word_scan.h"

#include <algorithm>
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
// digit, the first byte lowest. Setting the bit 0x20 lowercases letters and
// maps no other byte into a-z; bytes of 0x80 and above stay there. Those
// bytes' bits go to `high`.
unsigned sixteen_word_bits(const char* at, unsigned& high) {
  const simd::Bytes bytes = simd::load(at);
  const simd::Bytes marked = simd::bit_or(
      between(bytes, '0', '9'), between(simd::bit_or(bytes, simd::splat8(0x20)), 'a', 'z'));
  high = simd::mask8(bytes);
  return simd::mask8(marked);
}

// The bits of the bytes 0x80-0xFF among `high` (of the window at `at`)
// that are letters.
std::uint64_t high_letter_bits(const char* at, std::uint64_t high,
                               const std::array<bool, 256>& letters) {
  std::uint64_t bits = 0;
  for (; high != 0; high &= high - 1) {
    const auto i = static_cast<unsigned>(std::countr_zero(high));
    if (letters[static_cast<unsigned char>(at[i])]) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

// The bits of bytes [from, to) of the window at `base`.
std::uint64_t bits_between(std::size_t base, std::size_t from, std::size_t to) {
  const std::size_t low = from > base ? from - base : 0;
  const std::size_t high = std::min(to - base, WINDOW);
  const std::uint64_t upto = high == WINDOW ? ~std::uint64_t{0} : (std::uint64_t{1} << high) - 1;
  return upto & ~((std::uint64_t{1} << low) - 1);
}

// The window's bits with the holes that reach into it taken out; those
// behind it are passed for good.
std::uint64_t without_holes(WordScan& scan, std::uint64_t bits) {
  const std::span<const Replacement> holes = scan.holes.replacements;
  while (scan.next_hole < holes.size() &&
         holes[scan.next_hole].start + holes[scan.next_hole].length <= scan.base) {
    ++scan.next_hole;
  }
  for (std::size_t k = scan.next_hole; k < holes.size() && holes[k].start < scan.base + WINDOW;
       ++k) {
    const Replacement& hole = holes[k];
    if (scan.holes.entries != nullptr && (*scan.holes.entries)[hole.entry].keeps_occurrence) {
      continue;
    }
    bits &= ~bits_between(scan.base, hole.start, hole.start + hole.length);
  }
  return bits;
}

// The window from scan.base on, without the bytes past the end of the text
// and the holes.
std::uint64_t window_bits(WordScan& scan) {
  const char* at = scan.text.data() + scan.base;
  std::uint64_t bits = 0;
  std::uint64_t high_bytes = 0;
  for (std::size_t sixteen = 0; sixteen < WINDOW / 16; ++sixteen) {
    unsigned high = 0;
    bits |= static_cast<std::uint64_t>(sixteen_word_bits(at + 16 * sixteen, high))
            << (16 * sixteen);
    high_bytes |= static_cast<std::uint64_t>(high) << (16 * sixteen);
  }
  const std::size_t left = scan.text.size() - scan.base;
  const std::uint64_t inside = left >= WINDOW ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
  high_bytes &= inside;
  if (scan.high_letters != nullptr && high_bytes != 0) {
    const std::uint64_t letters = high_letter_bits(at, high_bytes, *scan.high_letters);
    scan.saw_high = scan.saw_high || letters != 0;
    scan.high_bits = letters;
    bits |= letters;
  } else {
    scan.high_bits = 0;
  }
  bits &= inside;
  if (!scan.holes.replacements.empty()) bits = without_holes(scan, bits);
  return bits;
}

}  // namespace

void next_word_window(WordScan& scan) {
  // A word that runs on from the window before does not start in this one.
  const std::uint64_t runs_on = scan.in_word >> (WINDOW - 1);
  scan.base += WINDOW;
  scan.in_word = window_bits(scan);
  scan.starts = scan.in_word & ~((scan.in_word << 1) | runs_on);
}

WordScan start_word_scan(std::string& copy, std::string_view text, std::size_t readable,
                         const std::array<bool, 256>* high_letters, WordHoles holes) {
  WordScan scan;
  scan.text = text;
  scan.high_letters = high_letters;
  scan.holes = holes;
  if (readable < WORD_SCAN_PADDING) {
    copy.assign(text);
    copy.append(WORD_SCAN_PADDING, '\0');
    scan.text = std::string_view(copy).substr(0, text.size());
  }
  scan.in_word = window_bits(scan);
  scan.starts = scan.in_word & ~(scan.in_word << 1);
  return scan;
}

}  // namespace keyswap
