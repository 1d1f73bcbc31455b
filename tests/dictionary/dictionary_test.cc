#include "dictionary/dictionary.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dictionary/dictionary_fixture.h"
#include "search/reference_substitute.h"
#include "search/substitute.h"
#include "support/address_sanitizer.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "worksheet/run_in_child.h"

namespace keyswap {
namespace {

using testing::stream_of;

struct Pair {
  std::string from;
  std::string to;
  bool keeps;
  bool operator==(const Pair&) const = default;
};

void PrintTo(const Pair& pair, std::ostream* os) {
  *os << ::testing::PrintToString(pair.from) << " -> " << ::testing::PrintToString(pair.to)
      << (pair.keeps ? " (kept)" : "");
}

std::vector<Pair> pairs(const Dictionary& dictionary) {
  std::vector<Pair> out;
  for (const DictEntry& e : dictionary.entries) {
    out.push_back({std::string(e.from_word), std::string(e.to_word), e.keeps_occurrence});
  }
  return out;
}

TEST(LoadDictionary, OrdersLongestFirstAndKeepsLineOrderAmongEqualLengths) {
  testing::SearchedDictionary d =
      testing::dictionary_of("go\ngo to\nif\nthen\n", "geh\ngehe zu\nwenn\ndann\n");
  EXPECT_EQ(pairs(*d.dictionary), (std::vector<Pair>{{"go to", "gehe zu", false},
                                                     {"then", "dann", false},
                                                     {"go", "geh", false},
                                                     {"if", "wenn", false}}));
}

// Lines of many lengths, read from files and made from pairs, come in the
// order a stable sort by length gives, each with its own replacement and
// the missing to-lines keeping their occurrences; with one keyword longer
// than the lengths counted one by one, the order is the same.
TEST(LoadDictionary, EveryLineTakesItsPlaceByLengthAndLine) {
  for (const std::size_t longest : {std::size_t{40}, std::size_t{5000}}) {
    SCOPED_TRACE(longest);
    std::vector<KeywordPair> entries;
    std::string from;
    std::string to;
    for (std::size_t i = 0; i < 300; ++i) {
      KeywordPair entry;
      entry.from_word.assign(i == 150 ? longest : (i * 7919) % 23, static_cast<char>('a' + i % 26));
      entry.keeps_occurrence = i >= 290;
      if (!entry.keeps_occurrence) entry.to_word.append("r").append(std::to_string(i));
      from.append(entry.from_word).append("\n");
      if (!entry.keeps_occurrence) to.append(entry.to_word).append("\n");
      entries.push_back(entry);
    }
    std::vector<Pair> lines;
    for (const KeywordPair& entry : entries) {
      lines.push_back({entry.from_word, entry.to_word, entry.keeps_occurrence});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Pair& a, const Pair& b) { return a.from.size() > b.from.size(); });
    EXPECT_EQ(pairs(*testing::dictionary_of(from, to).dictionary), lines);
    EXPECT_EQ(pairs(*testing::dictionary_from(entries).dictionary), lines);
  }
}

TEST(LoadDictionary, ReadsTextFilesTheOldWay) {
  // CR LF ends a line, a lone CR is data, blanks belong to the word, 0x1A
  // ends the file, and the last line needs no line end.
  testing::SearchedDictionary d =
      testing::dictionary_of("IF \r\nA\rB\r\nCopy\x1Aignored\n", "wenn \r\nx\ry\r\nkopieren");
  EXPECT_EQ(pairs(*d.dictionary),
            (std::vector<Pair>{
                {"copy", "kopieren", false}, {"if ", "wenn ", false}, {"a\rb", "x\ry", false}}));
}

TEST(LoadDictionary, PairsLinesByNumberWhateverTheirLength) {
  std::string long_keyword(300, 'k');
  std::string long_replacement(1000, 'r');
  testing::SearchedDictionary d =
      testing::dictionary_of(long_keyword + "\nshort\n", long_replacement + "\nkurz\n");
  EXPECT_EQ(pairs(*d.dictionary),
            (std::vector<Pair>{{long_keyword, long_replacement, false}, {"short", "kurz", false}}));
}

TEST(LoadDictionary, EmptyLinesAndMissingToLines) {
  // An empty to-line means the keyword as written; an empty from-line is an
  // entry that never matches but still takes its to-line; from-lines beyond
  // the end of the to dictionary keep their occurrences as they stand.
  testing::SearchedDictionary d =
      testing::dictionary_of("Print\n\nEnd\nStop\n", "\nunused\nEnde\n");
  EXPECT_EQ(pairs(*d.dictionary), (std::vector<Pair>{{"print", "Print", false},
                                                     {"stop", "", true},
                                                     {"end", "Ende", false},
                                                     {"", "unused", false}}));
}

TEST(LoadDictionary, EmptyFromDictionaryGivesNoEntries) {
  EXPECT_TRUE(testing::dictionary_of("", "surplus\nlines\n").dictionary->entries.empty());
  EXPECT_TRUE(testing::dictionary_of("\x1A"
                                     "if\n",
                                     "wenn\n")
                  .dictionary->entries.empty());
}

TEST(LoadDictionary, ReadFailureComesBackAsTheRunWouldEndWithIt) {
  // A directory opens for reading but fails on its first read.
  std::FILE* dir = std::fopen("/", "rb");
  std::FILE* to = stream_of("x\n");
  Dictionary d;
  const std::optional<RunFailure> failure = load_dictionary(d, dir, to);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->text, "File Read Error");
  EXPECT_EQ(failure->lines, FailureLines::subject_and_reason);
  std::fclose(dir);
  std::fclose(to);
}

// A dictionary line of millions of bytes (two-letter words: a state of the
// index for each byte and one more for each word) is loaded and used within
// an address space that leaves a few bytes per keyword byte, program
// included. The shorter one is of a size the search over words could take,
// which would need several times that for so many tokens.
TEST(LoadDictionary, AVeryLongKeywordTakesAFewBytesPerByte) {
  if (testing::ADDRESS_SANITIZER) {
    GTEST_SKIP() << testing::ADDRESS_SPACE_SKIP;
  }
  struct Case {
    std::size_t keyword_bytes;
    rlim_t address_space;
  };
  for (const Case& c : {Case{10'000'000, rlim_t{256} << 20}, Case{3'900'000, rlim_t{128} << 20}}) {
    testing::TempDir dir;
    {
      std::string keyword;
      while (keyword.size() < c.keyword_bytes) keyword += "ab ";
      testing::write_file(dir.path("from.dic"), keyword + "\ncd\n");
    }
    testing::write_file(dir.path("to.dic"), "x\nZ\n");
    const testing::ChildResult result = testing::run_in_child([&] {
      const rlimit limit{c.address_space, c.address_space};
      ::setrlimit(RLIMIT_AS, &limit);
      std::FILE* from = std::fopen(dir.path("from.dic").c_str(), "rb");
      std::FILE* to = std::fopen(dir.path("to.dic").c_str(), "rb");
      Dictionary d;
      load_dictionary(d, from, to);
      const SearchEngine search = build_search(d).search;
      std::string text = "ab cd ab";
      testing::substitute_whole(search, text);
      std::printf("%s\n", text.c_str());
    });
    EXPECT_EQ(result.status, 0) << c.keyword_bytes << " bytes";
    EXPECT_EQ(result.out, "ab Z ab\n") << c.keyword_bytes << " bytes";
  }
}

}  // namespace
}  // namespace keyswap
