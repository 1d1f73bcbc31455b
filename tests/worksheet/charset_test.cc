/*
 * Tests the two 256-entry maps between worksheet and PC codes, then the functions that apply them
 * to a character and to a text. Small helpers build sets of codes, so that a test can compare
 * whole sets and fail on an extra code as well as on a lost one. The tests overlap: fallback codes
 * and shared values turn up again in the round trip, so changing one cell can call for edits in
 * several expected lists.
 */
#include "worksheet/charset.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// The tables are checked against what is known about the mapping as a
// whole: fixed points, the codes that share a value, and where a code lands
// after the round trip a translated label takes. A mistyped cell breaks one
// of these facts; a test that restated the tables would repeat the typo.

namespace keyswap {
namespace {

// Both ends are included: range(0x85, 0x8F) holds 11 codes.
std::set<int> range(int first, int last) {
  std::set<int> codes;
  for (int c = first; c <= last; ++c) codes.insert(c);
  return codes;
}

// A code found in two parts is kept once, so the size checks below count distinct codes.
std::set<int> join(std::initializer_list<std::set<int>> parts) {
  std::set<int> all;
  for (const auto& part : parts) all.insert(part.begin(), part.end());
  return all;
}

// Looks the table up backwards over all 256 codes, so comparing the result with a set also shows
// that no other code has this value.
std::set<int> codes_mapping_to(const ByteMap& table, int value) {
  std::set<int> codes;
  for (int c = 0; c < 256; ++c) {
    if (table[c] == value) codes.insert(c);
  }
  return codes;
}

TEST(CharsetTables, OnlyNulAsciiAndFfStayThemselvesAndOnlyNulBecomesNul) {
  // 98 codes: NUL, 0xFF and the 96 from 0x20 to 0x7F. The test also fails if a code outside this
  // set starts to map to itself.
  const std::set<int> fixed = join({{0x00, 0xFF}, range(0x20, 0x7F)});
  for (const ByteMap* table : {&sheet_to_pc, &pc_to_sheet}) {
    std::set<int> actual;
    for (int c = 0; c < 256; ++c) {
      if ((*table)[c] == c) actual.insert(c);
    }
    EXPECT_EQ(actual, fixed);
    // NUL ends a label's text, so any other code that became NUL would cut the label short.
    EXPECT_EQ(codes_mapping_to(*table, 0x00), std::set<int>{0x00});
  }
}

TEST(CharsetTables, WorksheetCodes80To9FAreSymbolsShadesOrTheFallback) {
  const std::map<int, int> symbols = {{0x84, 0x7F}, {0x95, 0xD5}, {0x97, 0x1E}, {0x98, 0x1F},
                                      {0x99, 0xFE}, {0x9A, 0xFA}, {0x9B, 0x1B}};
  const std::set<int> shades = join({range(0x85, 0x8F), range(0x9C, 0x9F)});
  for (int c = 0x80; c <= 0x9F; ++c) {
    // A code in neither list must give the fallback 0x99. That leaves ten: 0x80 to 0x83, 0x90 to
    // 0x94, and 0x96.
    int expected = symbols.count(c) ? symbols.at(c) : shades.count(c) ? 0xB1 : 0x99;
    EXPECT_EQ(sheet_to_pc[c], expected) << std::hex << c;
  }
}

TEST(CharsetTables, SharedAndLookAlikeValues) {
  struct Fact {
    const ByteMap& table;
    std::set<int> codes;
    int value;
  };
  // A row does not claim that its codes are the only ones with that value. Shared values explain
  // losses in the round trip: worksheet 0xDD and 0xFD both become 0x98, which can go back to only
  // one of them, 0xFD.
  const Fact facts[] = {
      {sheet_to_pc, {0xDD, 0xFD}, 0x98}, {sheet_to_pc, {0xA4, 0xB4}, 0x22},
      {sheet_to_pc, {0xD8}, 0x9D},       {sheet_to_pc, {0xDE}, 0xE8},
      {sheet_to_pc, {0xF8}, 0x9B},       {sheet_to_pc, {0xC0}, 0xB7},
      {sheet_to_pc, {0xE9}, 0x82},       {sheet_to_pc, {0xC4}, 0x8E},
      {pc_to_sheet, {0x82}, 0xE9},       {pc_to_sheet, {0x8E}, 0xC4},
      {pc_to_sheet, {0x9E}, 0x78},       {pc_to_sheet, {0xA9}, 0x52},
      {pc_to_sheet, {0xEC}, 0x79},       {pc_to_sheet, {0xED}, 0x59},
      {pc_to_sheet, {0xEE, 0xF0}, 0x2D}, {pc_to_sheet, {0xF2}, 0x5F},
      {pc_to_sheet, {0xF7}, 0x2C},
  };
  for (const Fact& fact : facts) {
    for (int c : fact.codes) EXPECT_EQ(fact.table[c], fact.value) << std::hex << c;
  }
  // PC control codes have no worksheet counterpart but a few symbols.
  const std::map<int, int> pc_controls = {{0x10, 0x11}, {0x11, 0x14}, {0x14, 0xB6}, {0x15, 0xA7},
                                          {0x16, 0x45}, {0x18, 0x1A}, {0x19, 0x1B}, {0x1A, 0x1C},
                                          {0x1B, 0x1D}, {0x1E, 0x97}, {0x1F, 0x98}};
  // Starts at 1 because the first test covers NUL. The 20 codes missing from the map must give
  // 0x99, and they are the ones below 0x20 in the PC fallback list of the next test.
  for (int c = 0x01; c <= 0x1F; ++c) {
    EXPECT_EQ(pc_to_sheet[c], pc_controls.count(c) ? pc_controls.at(c) : 0x99) << std::hex << c;
  }
  // Every PC box-drawing character becomes one of the worksheet's line codes.
  const std::set<int> line_codes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x07, 0x1E, 0x1F};
  for (int c : {0xB3, 0xB4, 0xB9, 0xBA, 0xBB, 0xBC, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3,
                0xC4, 0xC5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xD9, 0xDA}) {
    // Checks only that the result is some line code; which one it is shows in the round trip,
    // where worksheet 0x06 becomes PC 0xC4 and comes back as 0x02.
    EXPECT_TRUE(line_codes.count(pc_to_sheet[c])) << std::hex << c;
  }
}

TEST(CharsetTables, ExactlyTheseCodesFallBackTo99) {
  // 0xFE belongs here although it is what worksheet 0x99 maps to: that pair lets 0x99 survive the
  // round trip.
  const std::set<int> pc_codes = join({range(0x01, 0x0F),
                                       {0x12, 0x13, 0x17, 0x1C, 0x1D},
                                       range(0xB0, 0xB2),
                                       range(0xDB, 0xDD),
                                       {0xDF, 0xF3, 0xFE}});
  // Guards the list itself: a code entered twice would silently shrink the set.
  EXPECT_EQ(pc_codes.size(), 29u);
  EXPECT_EQ(codes_mapping_to(pc_to_sheet, 0x99), pc_codes);

  // 0xD6 is in this list but not among the round trip's changes, because PC 0x99 maps back to
  // 0xD6.
  const std::set<int> sheet_codes =
      join({range(0x80, 0x83),
            range(0x90, 0x94),
            {0x96, 0xA6, 0xAC, 0xAD, 0xAE, 0xB8, 0xBE, 0xD7, 0xF7, 0xD6}});
  EXPECT_EQ(sheet_codes.size(), 19u);
  EXPECT_EQ(codes_mapping_to(sheet_to_pc, 0x99), sheet_codes);
  // The worksheet fallback shows as the PC's black square.
  EXPECT_EQ(sheet_to_pc[0x99], 0xFE);
}

TEST(CharsetTables, RoundTripChangesExactlyTheseFiftySixCodes) {
  std::map<int, int> expected;
  // A code listed in two calls would keep only the later result; the count of 56 below then fails
  // and stops the test before the comparison.
  auto changes = [&](const std::set<int>& codes, int result) {
    for (int c : codes) expected[c] = result;
  };
  // Several worksheet line codes share one PC character, and only one code of each such group can
  // come back unchanged.
  changes({0x06, 0x0A, 0x0E}, 0x02);
  changes({0x08, 0x0C, 0x10}, 0x04);
  changes({0x09}, 0x01);
  changes({0x0B}, 0x03);
  changes({0x0D, 0x18}, 0x05);
  changes({0x0F, 0x17}, 0x07);
  changes({0x12}, 0xAB);
  changes({0x13}, 0xBB);
  changes({0x15, 0x9A}, 0xB7);
  changes({0x16, 0x9B}, 0x1D);
  changes({0x19}, 0x1C);
  // These 18 codes all become PC 0x99, which maps back to 0xD6. Together with 0xD6 itself they are
  // the 19 worksheet codes that fall back.
  changes(join({range(0x80, 0x83),
                range(0x90, 0x94),
                {0x96, 0xA6, 0xAC, 0xAD, 0xAE, 0xB8, 0xBE, 0xD7, 0xF7}}),
          0xD6);
  changes({0x84}, 0x7F);
  // The shades all become PC 0xB1, which has no worksheet counterpart and so comes back as the
  // fallback 0x99.
  changes(join({range(0x85, 0x8F), range(0x9C, 0x9F)}), 0x99);
  changes({0xA4, 0xB4}, 0x22);
  changes({0xDD}, 0xFD);
  ASSERT_EQ(expected.size(), 56u);

  std::map<int, int> actual;
  for (int c = 0; c < 256; ++c) {
    // The inner lookup goes to the PC and the outer one back. Only codes that differ are recorded,
    // so one that newly changes fails the comparison just as one that stops changing does.
    int back = pc_to_sheet[sheet_to_pc[c]];
    if (back != c) actual[c] = back;
  }
  EXPECT_EQ(actual, expected);
}

TEST(TranslateChar, NullTableAndNulPassThroughAndHighBytesIndexTheUpperHalf) {
  // Without a table a code is returned as it is, in the upper half too.
  EXPECT_EQ(translate_char(nullptr, 0x41), 0x41);
  EXPECT_EQ(translate_char(nullptr, 0xC4), 0xC4);
  EXPECT_EQ(translate_char(&sheet_to_pc, 0x00), 0x00);
  EXPECT_EQ(translate_char(&pc_to_sheet, 0x00), 0x00);
  // 0xE9 has to reach entry 233; read as a signed char it would be -23.
  EXPECT_EQ(translate_char(&sheet_to_pc, 0xE9), 0x82);
  EXPECT_EQ(translate_char(&pc_to_sheet, 0x82), 0xE9);

  std::string pc;
  translate_text(sheet_to_pc, "\x41\x06\xD7", pc);
  EXPECT_EQ(pc, "\x41\xC4\x99");
  // The output string starts out longer than the result, so the test fails if translate_text
  // appends to it or leaves old text at its end.
  std::string back = "longer text left from an earlier label";
  translate_text(pc_to_sheet, pc, back);
  EXPECT_EQ(back, "\x41\x02\xD6");
}

}  // namespace
}  // namespace keyswap
