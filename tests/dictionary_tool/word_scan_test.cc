// The word scan of keyswap-dict coverage against a byte-by-byte reading of
// the same texts: every byte value, words that cross a window or fill it,
// and texts scanned in place with other letters right after their end.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary_tool/word_scan.h"
#include "search/substitute.h"

namespace keyswap {
namespace {

using Words = std::vector<std::pair<std::size_t, std::size_t>>;

Words words_byte_by_byte(std::string_view text) {
  Words words;
  for (std::size_t at = 0; at < text.size();) {
    if (!is_alphanumeric(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && is_alphanumeric(static_cast<unsigned char>(text[end]))) ++end;
    words.emplace_back(at, end);
    at = end;
  }
  return words;
}

Words scanned(std::string_view text, std::size_t readable) {
  std::string copy;
  WordScan scan = start_word_scan(copy, text, readable);
  Words words;
  std::size_t start = 0;
  std::size_t end = 0;
  while (next_word(scan, start, end)) words.emplace_back(start, end);
  return words;
}

TEST(WordScan, FindsTheWordsAByteByByteReadingFinds) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  std::vector<std::string> texts = {"",
                                    "a",
                                    std::string(64, 'a'),
                                    std::string(63, 'Z') + " 9",
                                    " " + std::string(200, '0'),
                                    every_byte,
                                    every_byte + every_byte};
  std::mt19937 random(5);
  for (int i = 0; i < 400; ++i) {
    std::string text;
    const std::size_t length = random() % 300;
    while (text.size() < length) {
      // Runs of word bytes and of others, some as long as a window or more.
      const bool word = random() % 2 == 0;
      for (std::size_t run = 1 + random() % (random() % 6 == 0 ? 140 : 9); run > 0; --run) {
        text += word ? "aZ09mq"[random() % 6] : every_byte[random() % 256];
      }
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    const Words expected = words_byte_by_byte(text);
    EXPECT_EQ(scanned(text, 0), expected);
    // In place, followed by letters that must not join its last word.
    const std::string followed = text + std::string(WORD_SCAN_PADDING, 'x');
    EXPECT_EQ(scanned(std::string_view(followed).substr(0, text.size()), WORD_SCAN_PADDING),
              expected);
  }
}

// Replacements are holes: a word they cut comes out as the pieces outside
// them, one of an entry that keeps its occurrences cuts nothing, and a hole
// may reach across a window's edge. Bytes 0x80-0xFF are word bytes where the
// table says so, and the scan tells when it has met one.
TEST(WordScan, TakesReplacementsOutOfWordsAndLettersFromTheTable) {
  std::vector<DictEntry> entries(2);
  entries[1].keeps_occurrence = true;
  const std::string text = "abcDEFghi keep" + std::string(46, ' ') + "xxLONGyy caf\x82";
  const std::vector<Replacement> made = {{3, 3, 0}, {10, 4, 1}, {62, 4, 0}};
  std::array<bool, 256> letters{};
  letters[0x82] = true;
  std::string copy;
  WordScan scan = start_word_scan(copy, text, 0, &letters, WordHoles{made, &entries});
  Words words;
  std::size_t start = 0;
  std::size_t end = 0;
  while (next_word(scan, start, end)) words.emplace_back(start, end);
  EXPECT_EQ(words, (Words{{0, 3}, {6, 9}, {10, 14}, {60, 62}, {66, 68}, {69, 73}}));
  EXPECT_TRUE(scan.saw_high);
}

}  // namespace
}  // namespace keyswap
