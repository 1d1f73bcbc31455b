#include "search/substitute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary_fixture.h"
#include "search/reference_substitute.h"
#include "support/files.h"

namespace keyswap {
namespace {

using testing::stream_of;

struct Case {
  const char* from;
  const char* to;
  std::string text;
  std::string expected;
};

const std::vector<Case> CASES = {
    // Case: the replacement as written, the rest keeps its own.
    {"if\n", "wenn\n", "IF x", "wenn x"},
    {"if\n", "wenn\n", "If X", "wenn X"},
    // Word boundaries.
    {"if\n", "wenn\n", "iffy if1 elif", "iffy if1 elif"},
    {"if\n", "wenn\n", "if_x if.if", "wenn_x wenn.wenn"},
    {"if\n", "wenn\n", "\x82if\x82", "\x82wenn\x82"},
    {"#if\n", "#wenn\n", "x#if y x#IF(a1)", "x#wenn y x#wenn(a1)"},
    {"#if(\n", "#wenn(\n", "#if(a1) #if( a1)", "#if(a1) #wenn( a1)"},
    {"if \n", "wenn \n", "if (x) if x", "wenn (x) if x"},
    // The first occurrence that passes both tests, earliest first.
    {"if\n", "wenn\n", "elif if", "elif wenn"},
    {"if\nthen\n", "wenn\ndann\n", "elif if then", "elif wenn dann"},
    {"if\nthen\n", "wenn\ndann\n", "elif then if", "elif dann wenn"},
    {"if\nthen\n", "wenn\ndann\n", "then-if thenif", "dann-wenn thenif"},
    // Longest first at one position; a longer keyword that fails its end
    // test leaves the shorter one at the same position to match.
    {"go\ngo to\n", "geh\ngehe zu\n", "go to x, go x", "gehe zu x, geh x"},
    {"end if\nend\n", "endewenn\nende\n", "end iff", "ende iff"},
    // The earlier line of a repeated keyword wins.
    {"if\nIF\n", "wenn\nfalls\n", "if", "wenn"},
    // Replacements are never searched again.
    {"a\nb\n", "b\nd\n", "a b", "b d"},
    {"if\n", "wenn\n", "if if", "wenn wenn"},
    // No to-line: left as it stands. Empty to-line: the from-line as written.
    {"Print\n", "", "PRINT x", "PRINT x"},
    {"Print\n", "\n", "PRINT x", "Print x"},
    // High bytes are neither letters nor case-folded.
    {"\x8E"
     "x\n",
     "y\n", "\x84x \x8Ex", "\x84x y"},
    // NUL bytes are ordinary non-alphanumeric bytes of the text.
    {"if\n", "wenn\n", std::string("if\0if x", 7), std::string("wenn\0wenn x", 11)},
    // An empty keyword never matches.
    {"\n", "x\n", "abc", "abc"},
    // Empty dictionary and empty text.
    {"", "", "if then", "if then"},
    {"if\n", "wenn\n", "", ""},
    // Keywords inside keywords: the longest at the earliest start wins, and
    // a shorter one ending with it counts once a replacement made before
    // covers the longer one's start.
    {"a\na a\na a a\nx a\n", "1\n2\n3\nX\n", "x a a b", "X 1 b"},
    {"a\na a\na a a\nx a\n", "1\n2\n3\nX\n", "x a a a a", "X 3"},
    {"a\na a\na a a\n", "1\n2\n3\n", "A a\na a a a\na", "2\n3 1\n1"},
    {"a\na a\na a a\n", "1\n2\n3\n", "a a ab a a a a a", "2 ab 3 2"},
};

TEST(SubstituteKeywords, CasesThroughEveryEngine) {
  for (const Case& c : CASES) {
    for (EngineChoice engine : EVERY_ENGINE) {
      testing::SearchedDictionary d = testing::dictionary_of(c.from, c.to, engine);
      std::string text = c.text;
      testing::substitute_whole(d.search, text);
      EXPECT_EQ(text, c.expected) << "text: " << c.text << " from: " << c.from << " engine "
                                  << static_cast<int>(engine);
    }
    const testing::SearchedDictionary d = testing::dictionary_of(c.from, c.to);
    EXPECT_EQ(testing::reference_substitute(d.dictionary->entries, c.text), c.expected)
        << "the oracle disagrees on: " << c.text;
  }
}

// Words of every length up to past the longest kept whole, alone and in
// pairs, so that the build and the search make the same key of a word
// whatever its length: each must be found as written and in capitals, and
// one letter more or less must not be.
TEST(SubstituteKeywords, WordsOfEveryLengthThroughEveryEngine) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  std::vector<std::string> words;
  for (std::size_t length = 1; length <= 19; ++length) {
    words.push_back(letters.substr(length % 7, length));
  }
  std::string from;
  std::string to;
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    from += word + "\n" + word + " " + words[(i + 5) % words.size()] + "\n";
    to += std::to_string(i) + "\n<" + std::to_string(i) + ">\n";
    text += word + " " + upper + ", " + word + "z " + word.substr(1) + " " + word + " " +
            words[(i + 5) % words.size()] + ";\n";
  }
  const testing::SearchedDictionary oracle = testing::dictionary_of(from, to);
  const std::string expected = testing::reference_substitute(oracle.dictionary->entries, text);
  ASSERT_NE(expected, text);
  for (EngineChoice engine : EVERY_ENGINE) {
    testing::SearchedDictionary d = testing::dictionary_of(from, to, engine);
    std::string translated = text;
    testing::substitute_whole(d.search, translated);
    EXPECT_EQ(translated, expected) << "engine " << static_cast<int>(engine);
  }
}

TEST(SubstituteSpan, MatchesOnOneTextAndCopiesAnother) {
  // Keywords are found in `match`, every other byte comes from `source`, and
  // inserted replacements go through the map.
  testing::SearchedDictionary d = testing::dictionary_of("caf\x82\n", "bar\n");
  ByteMap upper{};
  for (int i = 0; i < 256; ++i) upper[i] = static_cast<unsigned char>(i);
  upper['a'] = 'A';
  std::string out;
  substitute_span(d.search, d.scratch, SubstitutionText{"caf\x82 x\x99", "caf\xE9 x\x80", &upper},
                  0, false, out);
  EXPECT_EQ(out, "bAr x\x80");
}

// Replacements inserted through a map that keeps printable ASCII, as a code
// page does, are converted wherever they hold a byte the map changes: a
// control byte or a high one, at either end of a run of sixteen bytes, in
// replacements shorter and longer than one run, one beside the other; both
// where the to dictionary is converted whole once and where it is too large
// for that and each replacement is converted as it is stored.
TEST(SubstituteSpan, ConvertsReplacementsThroughACodePageAtEveryPlace) {
  ByteMap page{};
  for (int i = 0; i < 256; ++i)
    page[i] = static_cast<unsigned char>(i >= 0x20 && i < 0x80 ? i : i ^ 0x55);
  const std::string run(15, 'r');
  const std::string replacements[] = {
      "plain",
      "\x84",
      run + "\x84",
      run + "\x01",
      run + "r\x84",
      "\x84" + run,
      run + "r" + run + "\x9A",
      run + "r" + run + "rr",
      "\x1F" + run + "r" + run + "r\x1F",
  };
  // Pairs enough to pass the limit, whose keywords the text does not hold.
  std::string filler_from;
  std::string filler_to;
  for (int n = 0; filler_to.size() <= 2 * TextScratch::MAPPED_COPY_LIMIT; ++n) {
    const std::string number = std::to_string(n);
    filler_from.append("w").append(number).append("\n");
    filler_to.append("filler \x84 ").append(number).append("\n");
  }
  for (const bool large : {false, true}) {
    for (const std::string& to : replacements) {
      testing::SearchedDictionary d =
          testing::dictionary_of("one\ntwo\n" + (large ? filler_from : ""),
                                 to + "\nx" + to + "\n" + (large ? filler_to : ""));
      ASSERT_EQ(d.dictionary->to_text.size() > TextScratch::MAPPED_COPY_LIMIT, large);
      const std::string text = "one two, one.two one";
      std::string out;
      substitute_span(d.search, d.scratch, SubstitutionText{text, text, &page}, 0, false, out);
      EXPECT_EQ(out, testing::reference_substitute(d.dictionary->entries, text, text, &page))
          << ::testing::PrintToString(to) << (large ? ", large" : "");
    }
  }
}

// Feeding a text in pieces, as the text mode does, must give exactly what
// the whole text gives, wherever the pieces are cut.
TEST(SubstituteSpan, PiecesGiveTheSameResultAsTheWholeText) {
  testing::SearchedDictionary d =
      testing::dictionary_of("go to\ngo\n{copy\nend if\n", "gehe zu\ngeh\n{kopieren\nende wenn\n");
  std::string text = "go to x go\n{copy A1}{COPY}gogo end if end iff GO TO go\n to go";
  std::string whole = text;
  testing::substitute_whole(d.search, whole);
  for (std::size_t piece = 1; piece <= text.size(); ++piece) {
    EXPECT_EQ(testing::substitute_in_pieces(d.search, text, piece), whole)
        << "piece size " << piece;
  }
}

// Near the end of a text the copies of the output must read nothing past
// it, whatever the lengths around the last replacements. Each text lies in
// a heap block of exactly its size, so that the sanitizer build catches a
// read beyond it; the output goes after bytes already there.
TEST(SubstituteSpan, ReadsNothingBeyondTheText) {
  // A long to-word, and a keyword without a to-line that stays as it stands.
  testing::SearchedDictionary d = testing::dictionary_of("k\nkeep\n", std::string(40, 'w') + "\n");
  for (EngineChoice engine : EVERY_ENGINE) {
    testing::rebuild_search(d, engine);
    for (std::size_t gap = 0; gap <= 70; ++gap) {
      for (std::size_t tail = 0; tail <= 40; tail += 5) {
        const std::string text = std::string(gap, '-') + "k keep" + std::string(tail, '-');
        const std::unique_ptr<char[]> block = std::make_unique<char[]>(text.size());
        std::memcpy(block.get(), text.data(), text.size());
        const std::string_view exact(block.get(), text.size());
        std::string out = "before|";
        substitute_span(d.search, d.scratch, SubstitutionText{exact, exact, nullptr}, 0, false,
                        out);
        EXPECT_EQ(out, "before|" + testing::reference_substitute(d.dictionary->entries, text))
            << "gap " << gap << " tail " << tail;
      }
    }
  }
}

}  // namespace
}  // namespace keyswap
