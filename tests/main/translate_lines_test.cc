// The text mode's line loop on its own: what it writes, and that the memory
// it holds does not grow with how much the replacements expand the text.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "core/text_mode.h"
#include "dictionary/dictionary_fixture.h"
#include "support/address_sanitizer.h"
#include "support/files.h"
#include "worksheet/run_in_child.h"

namespace keyswap {
namespace {

using testing::dictionary_of;
using testing::stream_of;

std::string translated(const std::string& text, const SearchEngine& search,
                       std::uint64_t* replaced = nullptr) {
  std::FILE* in = stream_of(text);
  std::FILE* out = std::tmpfile();
  SearchScratch scratch;
  const std::uint64_t count = translate_lines(in, "in.txt", out, "out.txt", search, scratch);
  if (replaced != nullptr) *replaced = count;
  std::rewind(out);
  std::string result;
  char block[1 << 16];
  for (std::size_t got = 0; (got = std::fread(block, 1, sizeof block, out)) > 0;) {
    result.append(block, got);
  }
  std::fclose(in);
  std::fclose(out);
  return result;
}

TEST(TranslateLines, OutputMuchLargerThanItsInputArrivesWhole) {
  // Each half of the 400 KB text expands to several MB, past the point
  // where the loop writes out what it holds and goes on from there.
  const std::string replacement(100 * 1000, 'x');
  testing::SearchedDictionary dictionary = dictionary_of("a\n", replacement + "\n");
  std::string text;
  std::string expected;
  for (int line = 0; line < 100'000; ++line) {
    const bool keyword = line % 1000 == 7;
    text += keyword ? "a b\n" : "b b\n";
    expected += keyword ? replacement + " b\n" : "b b\n";
  }
  EXPECT_EQ(translated(text, dictionary.search), expected);
}

TEST(TranslateLines, CountsTheKeywordsReplacedByAToWord) {
  // Over several blocks, some stopped at the output limit and taken up
  // again; `c` has no to-line and stays as it stands, uncounted.
  const std::string replacement(5000, 'x');
  testing::SearchedDictionary dictionary = dictionary_of("a\nc\n", replacement + "\n");
  std::string text;
  std::string expected;
  for (int line = 0; line < 400'000; ++line) {
    const bool keyword = line % 100 == 3;
    text += keyword ? "a b c\n" : "b c\n";
    expected += keyword ? replacement + " b c\n" : "b c\n";
  }
  std::uint64_t replaced = 0;
  EXPECT_EQ(translated(text, dictionary.search, &replaced), expected);
  EXPECT_EQ(replaced, 4000U);
}

TEST(TranslateLines, HoldsBoundedMemoryWhateverTheExpansion) {
#ifdef KEYSWAP_ADDRESS_SANITIZER
  GTEST_SKIP() << testing::ADDRESS_SPACE_SKIP;
#else
  // 3,000 one-byte keywords become 3 GB of output: written as it is made,
  // it fits in an address space of 512 MiB.
  testing::ChildResult result = testing::run_in_child([] {
    const rlimit limit{512u << 20, 512u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    testing::SearchedDictionary dictionary = dictionary_of("a\n", std::string(1 << 20, 'x') + "\n");
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "a ";
    std::FILE* in = stream_of(text);
    std::FILE* out = std::fopen("/dev/null", "wb");
    SearchScratch scratch;
    translate_lines(in, "in.txt", out, "out.txt", dictionary.search, scratch);
    std::exit(std::fclose(out) == 0 ? 0 : 2);
  });
  EXPECT_EQ(result.status, 0) << result.out;
#endif
}

}  // namespace
}  // namespace keyswap
