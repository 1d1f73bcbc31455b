#include "dictionary_tool/word_scan.h"

#include <cstring>

namespace keyswap {

namespace {

constexpr std::size_t WINDOW = 64;
constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

// The high bit of each byte of `bytes` that holds a value from `low` to
// `high`, for bytes below 0x80: adding 0x80 - low carries into the high bit
// exactly from `low` on, adding 0x7F - high exactly past `high`, and
// neither carries into the next byte.
constexpr std::uint64_t between(std::uint64_t bytes, unsigned low, unsigned high) {
  return (bytes + ONES * (0x80 - low)) & ~(bytes + ONES * (0x7F - high));
}

// One bit per byte of `bytes` that is an ASCII letter or digit, the first
// byte lowest. Setting the bit 0x20 lowercases letters and maps no other
// byte into a-z; bytes of 0x80 and above are neither.
constexpr std::uint64_t word_bits(std::uint64_t bytes) {
  const std::uint64_t ascii = ~bytes & HIGH_BITS;
  const std::uint64_t low7 = bytes & ~HIGH_BITS;
  const std::uint64_t marked =
      (between(low7, '0', '9') | between(low7 | ONES * 0x20, 'a', 'z')) & ascii & HIGH_BITS;
  // The high bits, one per byte, gathered into the top byte in byte order.
  return ((marked >> 7) * 0x0102040810204080ULL) >> 56;
}

static_assert(word_bits(0x2020202020202020ULL) == 0);
static_assert(word_bits(0x7A5A61413930402FULL) == 0xFC);  // "/@09AaZz"
static_assert(word_bits(0xE1C1B9B0FA5B607BULL) == 0);     // "{`[\xFA\xB0\xB9\xC1\xE1"

// The eight bytes from `at` on, the first one lowest whatever the host's
// byte order.
std::uint64_t eight_bytes_at(const char* at) {
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, at, 8);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  return bytes;
}

// The bits of the bytes 0x80-0xFF among the eight at `at` that are
// letters.
std::uint64_t high_letter_bits(const char* at, std::uint64_t bytes,
                               const std::array<bool, 256>& letters) {
  std::uint64_t bits = 0;
  for (std::uint64_t high = bytes & HIGH_BITS; high != 0; high &= high - 1) {
    const auto i = static_cast<unsigned>(std::countr_zero(high)) / 8;
    if (letters[static_cast<unsigned char>(at[i])]) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

// The window from `base` on, without the bytes past the end of the text.
std::uint64_t window_bits(std::string_view text, std::size_t base,
                          const std::array<bool, 256>* high_letters) {
  std::uint64_t bits = 0;
  for (std::size_t chunk = 0; chunk < WINDOW / 8; ++chunk) {
    const char* at = text.data() + base + 8 * chunk;
    const std::uint64_t bytes = eight_bytes_at(at);
    std::uint64_t chunk_bits = word_bits(bytes);
    if (high_letters != nullptr && (bytes & HIGH_BITS) != 0) {
      chunk_bits |= high_letter_bits(at, bytes, *high_letters);
    }
    bits |= chunk_bits << (8 * chunk);
  }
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
