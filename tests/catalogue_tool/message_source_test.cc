/*
 * Checks the text form of message catalogues in both directions: parsing lines of id and text into
 * a map, and formatting such a map back into lines. The parser tests fix what each escape and line
 * end means, and that one malformed line yields an error with its line number and no texts. The
 * formatter tests then lean on the parser, first by reading formatted texts back unchanged, then
 * by requiring that canonical source survives parsing and formatting byte for byte.
 */
#include "catalogue_tool/message_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyswap {
namespace {

TEST(ParseMessageSource, ReadsLinesInAnyOrderWithEscapesAndComments) {
  const std::string source =
      "# comment\n"
      "\n"
      "   \t\n"
      "0x0305 last \\x41\\x1b\\\\n\r\n"  // CR LF line end; \\ then a plain n
      "0x0200 \\s two \\s\\nlines\\s\n"
      "0X030a Gr\xC3\xBC\xC3\x9F"
      "e\n"        // raw UTF-8, upper-case X and lower-case hex
      "0x0300\n"   // the id alone: an empty text
      "0x0301 \n"  // so is the id and its blank
      "#0x0302 commented out\n"
      "0xFFFF no line end";
  SourceParse parsed = parse_message_source(source);
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.error_line, 0u);
  // For 0x0200, \s gives a blank, " two " follows as written, another \s and \n end the first
  // line, and "lines" closes with a blank from \s. The map sorts by id, so the order of the source
  // lines is not kept.
  EXPECT_EQ(parsed.texts, (MessageTexts{{0x0200, "  two  \nlines "},
                                        {0x0300, ""},
                                        {0x0301, ""},
                                        {0x0305, "last A\x1B\\n"},
                                        {0x030A,
                                         "Gr\xC3\xBC\xC3\x9F"
                                         "e"},
                                        {0xFFFF, "no line end"}}));
}

TEST(ParseMessageSource, RejectsAMalformedLineWithItsNumber) {
  struct Case {
    std::string line;
    std::string error;  // part of the expected message
  };
  // "0x02000" is read as the id 0x0200 followed by a 0 where the blank belongs, hence its message.
  // A carriage return is accepted as part of a CR LF line end but refused inside a line.
  const std::vector<Case> cases = {
      {"0x020 short id", "message id"},
      {"200 no prefix", "message id"},
      {"0x02G0 not hex", "message id"},
      {" 0x0200 indented", "message id"},
      {"0x0200\ttab", "one blank after the id"},
      {"0x02000 five digits", "one blank after the id"},
      {"0x0200  leading blank", "leading blank"},
      {"0x0200 trailing blank ", "trailing blank"},
      {"0x0200 raw\ttab", "control byte 0x09"},
      {"0x0200 raw\rcarriage return", "control byte 0x0D"},
      {"0x0200 unknown \\t", "unknown escape \\t"},
      {"0x0200 ends in \\", "backslash ends the line"},
      {"0x0200 short \\x4", "two hex digits"},
      {"0x0200 bad \\xG0", "two hex digits"},
      {"0x0200 nul \\x00", "NUL"},
      {"0x0300 again", "0x0300 is already given on line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SourceParse parsed =
        parse_message_source("# header\n0x0300 first\n\n" + c.line + "\n0x0301 after\n");
    EXPECT_EQ(parsed.error_line, 4u);
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    // The lines around the malformed one are valid, but their texts are not handed out either.
    EXPECT_TRUE(parsed.texts.empty());
  }
}

TEST(FormatMessageSource, WritesEveryTextSoThatItReadsBackExactly) {
  std::string every_byte;
  // Starts at 1 because a text cannot hold a NUL byte.
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  const MessageTexts texts = {
      {0x0000, every_byte},
      {0x0001, " "},
      {0x0002, "   "},
      {0x0003, "\\n is not a line end"},
      {0x0004, "\n"},
      {0x0005, ""},
      // Not UTF-8: overlong, surrogate, past U+10FFFF, cut short, lone
      // continuation; then well-formed two-, three- and four-byte forms.
      {0x0100,
       "\xC0\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\xE2\x82|\x80|\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {0xFF00, "#not a comment"},
      {0xFFFF, "0x0200 not an id"},
  };
  SourceParse parsed = parse_message_source(format_message_source(texts));
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.texts, texts);
}

TEST(FormatMessageSource, WritesTheCanonicalFormItReads) {
  // Sorted ids, upper-case hex, escapes only where needed, UTF-8 kept.
  const std::string source =
      "0x0000\n"
      "0x00FF \\s\\\\\\n\\x7F\\x1A\\xC3|\xC3\xA4\\s\n"
      "0x0200 keyswap 1.0 - a banner\n"
      "0x03A5 \\s \\s\n";
  // A lone C3 before the bar is escaped while the pair C3 A4 stays raw. Of the three blanks in
  // 0x03A5 the outer two are escaped, since a raw blank is refused at either end of a text.
  SourceParse parsed = parse_message_source(source);
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(format_message_source(parsed.texts), source);
}

}  // namespace
}  // namespace keyswap
