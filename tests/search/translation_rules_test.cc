#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/dictionary_fixture.h"
#include "search/letter_case.h"
#include "search/quoted_text.h"
#include "search/substitute.h"
#include "search/translation_rules.h"

namespace keyswap {
namespace {

struct RuleCase {
  const char* from;
  const char* to;
  std::string text;
  std::string expected;
};

// Translates `text` under `rules` as the runs do: quoted strings masked in
// the match view (a line end closing a quote), the source untouched.
std::string translate(testing::SearchedDictionary& d, const std::string& text,
                      TranslationRules rules) {
  std::string match = text;
  if (rules.skip_quoted) {
    QuoteState state;
    mask_quoted(match.data(), match.size(), state, nullptr, true);
  }
  SubstitutionText seen{match, text, nullptr};
  if (rules.keep_case) seen.case_rule = &ASCII_CASE;
  std::string out;
  substitute_span(d.search, d.scratch, seen, 0, false, out);
  return out;
}

void expect_through_every_engine(const std::vector<RuleCase>& cases, TranslationRules rules) {
  for (const RuleCase& c : cases) {
    for (EngineChoice engine : EVERY_ENGINE) {
      testing::SearchedDictionary d = testing::dictionary_of(c.from, c.to, engine);
      EXPECT_EQ(translate(d, c.text, rules), c.expected)
          << "text: " << c.text << " from: " << c.from << " engine " << static_cast<int>(engine);
    }
  }
}

TEST(KeepCase, ReplacementsTakeTheCaseOfTheOccurrence) {
  expect_through_every_engine(
      {
          // All capitals, capitalised, and any other pattern as written.
          {"total\n", "summe\n", "TOTAL Total total ToTal tOTAL", "SUMME Summe summe summe summe"},
          {"go to\n", "gehe zu\n", "GO TO, Go to, Go To", "GEHE ZU, Gehe zu, gehe zu"},
          // One letter: a capital is a capitalised word.
          {"a\n", "ein\n", "A a", "Ein ein"},
          // Only letters count, in the occurrence and in the replacement.
          {"#if\n", "#wenn\n", "#IF #If #if", "#WENN #Wenn #wenn"},
          {"1st\n", "erste\n", "1ST 1St 1st", "ERSTE Erste erste"},
          {"x\n", "(y) z\n", "X", "(Y) z"},
          {"+\n", "plus\n", "+", "plus"},
          // Bytes beyond ASCII are no letters of a text file: the first
          // letter is the first ASCII one.
          {"uber\n",
           "\x81"
           "ber\n",
           "UBER Uber",
           "\x81"
           "BER \x81"
           "Ber"},
          // A replacement as the dictionary writes it keeps its capitals
          // where the occurrence sets no pattern.
          {"print\n", "Drucke\n", "print PRINT", "Drucke DRUCKE"},
          // No to-line: the occurrence stays exactly; an empty to-line
          // replaces with the keyword as written, in the occurrence's case.
          {"Print\n", "", "PRINT print", "PRINT print"},
          {"Print\n", "\n", "PRINT print", "PRINT Print"},
      },
      TranslationRules{.keep_case = true});
}

TEST(SkipQuoted, QuotedStringsStayAsTheyStand) {
  expect_through_every_engine(
      {
          {"let\ntotal\n", "setze\nsumme\n", "{let A1,\"Total\"} total",
           "{setze A1,\"Total\"} summe"},
          // A keyword beside a quote is beside a byte outside words.
          {"total\n", "summe\n", "total\"x\"total \"\"total", "summe\"x\"summe \"\"summe"},
          // An unclosed quote runs to the end of the line, and no further.
          {"total\n", "summe\n", "total \"total total\ntotal", "summe \"total total\nsumme"},
          // No keyword spans a quote, even one that holds quotes itself.
          {"a b\n\"x\"\n", "c\ny\n", "a\" b a b \"x\"", "a\" b a b \"x\""},
      },
      TranslationRules{.skip_quoted = true});
}

TEST(TranslationRules, BothRulesTogether) {
  expect_through_every_engine(
      {{"total\n", "summe\n", "\"Total\" TOTAL Total", "\"Total\" SUMME Summe"}},
      TranslationRules{.keep_case = true, .skip_quoted = true});
}

TEST(SkipQuoted, AQuoteStaysOpenFromOnePieceToTheNext) {
  const std::string text = "a \"b c\" d \"e\nf\" g";
  std::string whole = text;
  QuoteState state;
  mask_quoted(whole.data(), whole.size(), state, nullptr, true);
  EXPECT_EQ(whole, std::string("a \0\0\0\0\0 d \0\0\nf\0\0\0", text.size()));
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    std::string pieces = text;
    QuoteState carried;
    mask_quoted(pieces.data(), cut, carried, nullptr, true);
    QuoteState passed;
    pass_quoted(text.data(), cut, passed, nullptr, true);
    EXPECT_EQ(passed.open, carried.open) << "cut at " << cut;
    mask_quoted(pieces.data() + cut, text.size() - cut, carried, nullptr, true);
    EXPECT_EQ(pieces, whole) << "cut at " << cut;
  }
  // Without line ends closing quotes, the last quote opens a string that
  // runs to the end.
  std::string label = text;
  QuoteState alone;
  mask_quoted(label.data(), label.size(), alone, nullptr, false);
  EXPECT_EQ(label, std::string("a \0\0\0\0\0 d \0\0\0\0\0 g", text.size()));
  // Through a map, a quote is a byte the search reads as one.
  ByteMap q_is_quote{};
  for (unsigned c = 0; c < 256; ++c) q_is_quote[c] = static_cast<unsigned char>(c);
  q_is_quote['Q'] = '"';
  std::string mapped = "aQbQc\"d";
  QuoteState through_map;
  mask_quoted(mapped.data(), mapped.size(), through_map, &q_is_quote, false);
  EXPECT_EQ(mapped, std::string("a\0\0\0c\0\0", 7));
  EXPECT_TRUE(through_map.open);
}

}  // namespace
}  // namespace keyswap
