// The word table of keyswap-dict coverage: counts after ASCII lowercasing,
// kept across the table's growth, for short and long words alike.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dictionary_tool/word_counts.h"

namespace keyswap {
namespace {

TEST(WordCounts, CountsEachWordOnceWhateverItsCase) {
  WordCounts counts;
  const std::string long_word(100, 'Q');
  for (const char* word : {"Total", "TOTAL", "a1", "total", "A1", "x"}) count_word(counts, word);
  count_word(counts, long_word);
  count_word(counts, std::string(100, 'q'));
  using Words = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(words_by_frequency(counts),
            (Words{{"total", 3}, {"a1", 2}, {std::string(100, 'q'), 2}, {"x", 1}}));
}

TEST(WordCounts, KeepsEveryCountWhileTheTableGrows) {
  WordCounts counts;
  for (int round = 0; round < 3; ++round) {
    for (int word = 0; word < 5000; ++word) {
      std::string name(1, 'w');
      name += std::to_string(word);
      count_word(counts, name);
    }
  }
  const auto words = words_by_frequency(counts);
  ASSERT_EQ(words.size(), 5000u);
  for (const auto& [word, count] : words) EXPECT_EQ(count, 3u) << word;
}

}  // namespace
}  // namespace keyswap
