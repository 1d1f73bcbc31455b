// Finding the words of a text (maximal runs of ASCII letters and digits,
// and of the code page's letters beyond ASCII when it is given) eight
// bytes at a time: each window of 64 bytes becomes one mask of the
// bytes that are letters or digits, and the words are read off its bits,
// so that no branch is taken per byte. Every load reads eight bytes whole,
// so the scan needs WORD_SCAN_PADDING bytes that may be read after the
// text; a text without them is scanned in a copy.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary.h"
#include "search/substitute.h"

namespace keyswap {

inline constexpr std::size_t WORD_SCAN_PADDING = 64;

// Stretches of a text that belong to no word: the replacements made in it
// (their keywords are translated), in text order and apart, but those of
// entries that keep their occurrences, which stay words.
struct WordHoles {
  std::span<const Replacement> replacements;
  const std::vector<DictEntry>* entries = nullptr;  // null: every replacement is a hole
};

struct WordScan {
  std::string_view text;      // followed by WORD_SCAN_PADDING bytes that may be read
  std::size_t base = 0;       // the window's first byte in `text`
  std::uint64_t in_word = 0;  // bit i: text[base + i] is a letter or digit of the text
  std::uint64_t starts = 0;   // words starting in the window, not handed out yet
  // The bytes 0x80-0xFF that are letters too; null: none is. Eight bytes
  // without such a byte cost no more than without the table.
  const std::array<bool, 256>* high_letters = nullptr;
  // A letter beyond ASCII has been found in the windows scanned so far:
  // until then, every word handed out is ASCII alone.
  bool saw_high = false;
  std::uint64_t high_bits = 0;  // bit i: text[base + i] is such a letter
  WordHoles holes;
  std::size_t next_hole = 0;  // the first of holes.replacements not behind the window
};

// Starts a scan of `text`, which `readable` bytes after it may be read;
// with fewer than WORD_SCAN_PADDING the text is scanned in `copy`. A word
// that a hole cuts is handed out as the pieces outside it.
WordScan start_word_scan(std::string& copy, std::string_view text, std::size_t readable,
                         const std::array<bool, 256>* high_letters = nullptr, WordHoles holes = {});

// Moves the scan to its next window.
void next_word_window(WordScan& scan);

// The next word of the scan, as [start, end) in its text; false when no
// word is left. Called for every word, so kept in the header.
inline bool next_word(WordScan& scan, std::size_t& start, std::size_t& end) {
  while (scan.starts == 0) {
    if (scan.base + 64 >= scan.text.size()) return false;
    next_word_window(scan);
  }
  const auto bit = static_cast<unsigned>(std::countr_zero(scan.starts));
  scan.starts &= scan.starts - 1;
  start = scan.base + bit;
  std::uint64_t after = ~scan.in_word >> bit;
  if (after != 0) {
    end = start + static_cast<std::size_t>(std::countr_zero(after));
    return true;
  }
  // The word runs to the end of the window, so no other starts in it: the
  // scan goes on into the windows it runs into.
  for (;;) {
    next_word_window(scan);
    after = ~scan.in_word;
    if (after != 0) {
      end = scan.base + static_cast<std::size_t>(std::countr_zero(after));
      return true;
    }
  }
}

}  // namespace keyswap
