// Text decoded for the reader, figures grouped, and the words coverage
// counts, through the tool's library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_tool/shown_text.h"
#include "dictionary_tool/word_letters.h"
#include "worksheet/charset.h"

namespace keyswap {
namespace {

TEST(ShownText, DecodesEachCodePageAndEscapesWhatCannotBeShown) {
  struct Case {
    CodePage page;
    std::string reader;
    std::string bytes;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {CodePage::cp850, "UTF-8",
       "Gr\x94\xE1"
       "e",
       "Gr\xC3\xB6\xC3\x9F"
       "e"},
      {CodePage::cp437, "UTF-8",
       "Gr\x94\xE1"
       "e",
       "Gr\xC3\xB6\xC3\x9F"
       "e"},
      {CodePage::cp1252, "UTF-8",
       "Gr\xF6\xDF"
       "e \x80 \x81",
       "Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC \\x81"},
      {CodePage::none, "UTF-8",
       "Gr\xC3\xB6\xC3\x9F"
       "e \xF6",
       "Gr\xC3\xB6\xC3\x9F"
       "e \\xF6"},
      // Controls, C1 ones too, and the backslash, whatever the page.
      {CodePage::none, "UTF-8", "a\x1B[2J\xC2\x9B\x7F\\", "a\\x1B[2J\\xC2\\x9B\\x7F\\\\"},
      {CodePage::cp850, "UTF-8", "\x07\x1B", "\\x07\\x1B"},
      // A reader in another set gets its own bytes, or escapes.
      {CodePage::cp850, "ISO-8859-1",
       "Gr\x94\xE1"
       "e \xD5",
       "Gr\xF6\xDF"
       "e \\xD5"},
      {CodePage::cp850, "ANSI_X3.4-1968",
       "Gr\x94\xE1"
       "e",
       "Gr\\x94\\xE1"
       "e"},
      {CodePage::none, "ISO-8859-1", "\xC3\xB6\xE2\x82\xAC", "\xF6\\xE2\\x82\\xAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes + " for " + c.reader);
    EXPECT_EQ(shown_line(shown_text(c.page, c.reader), c.bytes), c.shown);
  }
  EXPECT_EQ(shown_line(shown_ascii(), "\x94\\"), "\\x94\\\\");
  EXPECT_EQ(in_reader_set(shown_text(CodePage::none, "ANSI_X3.4-1968"), "\xE2\x86\x92", "->"),
            "->");
}

TEST(ShownText, GroupsFiguresAsTheReaderDoes) {
  Reader english;
  english.thousands_separator = ",";
  Reader german;
  german.thousands_separator = ".";
  EXPECT_EQ(grouped(1234567, english), "1,234,567");
  EXPECT_EQ(grouped(1234567, german), "1.234.567");
  EXPECT_EQ(grouped(123, german), "123");
  EXPECT_EQ(grouped(1234, Reader{}), "1234");
}

TEST(WordLetters, NumbersAndCellReferencesAreNoWords) {
  struct Case {
    std::string text;
    std::size_t start;
    std::size_t end;
    bool reference;
  };
  const std::vector<Case> cases = {
      {"2026", 0, 4, true}, {"A1", 0, 2, true},    {"aa12", 0, 4, true},    {"XFD7", 0, 4, true},
      {"$B$7", 1, 2, true}, {"B$7", 0, 1, true},   {"A1..B5", 4, 6, true},  {"ABCD1", 0, 5, false},
      {"B$x", 0, 1, false}, {"B", 0, 1, false},    {"total", 0, 5, false},  {"1a", 0, 2, false},
      {"AB$", 0, 2, false}, {"x B$", 2, 3, false}, {"ABCD$1", 0, 4, false}, {"a$1", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_number_or_cell(c.text, c.start, c.end), c.reference);
  }
  const PageLetters letters = page_letters(CodePage::cp850);
  EXPECT_TRUE(letters.letter[0x94]);   // ö
  EXPECT_TRUE(letters.letter[0xE1]);   // ß
  EXPECT_FALSE(letters.letter[0xC4]);  // a box-drawing line
  EXPECT_EQ(counted_form(letters,
                         "GR\x99\xE1"
                         "E"),
            "gr\xC3\xB6\xC3\x9F"
            "e");
  EXPECT_EQ(counted_form(letters, "Pr\x90vision"), "pr\xC3\xA9vision");
}

// A version-4 worksheet's words are read where it stores them, in the
// worksheet set, through a table made from PC code page 850's letters: for
// every byte, the same letters and the same counted forms as in the
// converted text.
TEST(WordLetters, TheWorksheetSetReadsAsItsConversionIntoTheCodePage) {
  const PageLetters page = page_letters(CodePage::cp850);
  const PageLetters through = letters_through(page, sheet_to_pc);
  for (unsigned value = 0; value < 0x100; ++value) {
    SCOPED_TRACE(value);
    const auto stored = static_cast<unsigned char>(value);
    const unsigned char converted = sheet_to_pc[stored];
    const bool in_page = is_alphanumeric(converted) || page.letter[converted];
    EXPECT_EQ(is_alphanumeric(stored) || through.letter[stored], in_page);
    if (!in_page) continue;
    const std::string word = std::string("a") + static_cast<char>(stored);
    const std::string converted_word = std::string("a") + static_cast<char>(converted);
    EXPECT_EQ(counted_form(through, word), counted_form(page, converted_word));
  }
}

}  // namespace
}  // namespace keyswap
