#include "worksheet/sheet_case.h"

#include <gtest/gtest.h>

#include <string>

#include "worksheet/charset.h"

namespace keyswap {
namespace {

// Checked against what must hold of the whole table rather than restating
// it: every change of case is mutual, lands on the code page 850 partner,
// and comes back through the tables unchanged.
TEST(SheetCase, EveryChangeIsAnExactPairOfCodePage850Letters) {
  int pairs = 0;
  for (unsigned c = 0; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    const unsigned char capital = SHEET_CASE.upper[byte];
    if (capital == byte) continue;
    ++pairs;
    EXPECT_EQ(SHEET_CASE.kind[byte], LetterKind::lower) << c;
    EXPECT_EQ(SHEET_CASE.kind[capital], LetterKind::upper) << c;
    EXPECT_EQ(SHEET_CASE.lower[capital], byte) << c;
    EXPECT_EQ(sheet_to_pc[capital], PC850_CASE.upper[sheet_to_pc[byte]]) << c;
    EXPECT_EQ(pc_to_sheet[sheet_to_pc[capital]], capital) << c;
  }
  // The 26 ASCII pairs and 29 of code page 850's 30: its y with acute has
  // no counterpart in the worksheet set.
  EXPECT_EQ(pairs, 26 + 29);
}

TEST(SheetCase, LettersAreJudgedInCodePage850AndChangedOnlyWhereExact) {
  struct Byte {
    unsigned char sheet;
    LetterKind kind;
    unsigned char upper;
    unsigned char lower;
  };
  const Byte bytes[] = {
      {'a', LetterKind::lower, 'A', 'a'},
      {0xE9, LetterKind::lower, 0xC9, 0xE9},  // e acute
      {0xC9, LetterKind::upper, 0xC9, 0xE9},  // E acute
      {0xDF, LetterKind::lower, 0xDF, 0xDF},  // sharp s: no capital
      // Read as the O diaeresis the table falls back to, a capital, but it
      // does not come back through the tables as itself: never changed.
      {0x80, LetterKind::upper, 0x80, 0x80},
      {'"', LetterKind::other, '"', '"'},
  };
  for (const Byte& b : bytes) {
    EXPECT_EQ(SHEET_CASE.kind[b.sheet], b.kind) << int{b.sheet};
    EXPECT_EQ(SHEET_CASE.upper[b.sheet], b.upper) << int{b.sheet};
    EXPECT_EQ(SHEET_CASE.lower[b.sheet], b.lower) << int{b.sheet};
  }
}

}  // namespace
}  // namespace keyswap
