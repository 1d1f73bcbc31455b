// Which bytes are UTF-8: every boundary of the well-formed sequences, and
// each way a sequence can fail, read the one way every program reads them.
#include "encoding/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyswap {
namespace {

struct SequenceCase {
  std::string bytes;
  std::size_t length;  // of the sequence at the start; 0: none
  const char* what;
};

TEST(Utf8, SequenceLengthAtEachBoundary) {
  const std::vector<SequenceCase> cases = {
      {std::string(1, '\0'), 1, "NUL is ASCII"},
      {"\x7F", 1, "the last ASCII byte"},
      {"\xC2\x80", 2, "U+0080, the first of two bytes"},
      {"\xDF\xBF", 2, "U+07FF, the last of two bytes"},
      {"\xE0\xA0\x80", 3, "U+0800, the first of three bytes"},
      {"\xED\x9F\xBF", 3, "U+D7FF, just below the surrogates"},
      {"\xEE\x80\x80", 3, "U+E000, just above them"},
      {"\xEF\xBF\xBF", 3, "U+FFFF"},
      {"\xF0\x90\x80\x80", 4, "U+10000, the first of four bytes"},
      {"\xF4\x8F\xBF\xBF", 4, "U+10FFFF, the last code point"},
      // Overlong forms: a code point written longer than it must be.
      {"\xC0\x80", 0, "overlong NUL"},
      {"\xC1\xBF", 0, "overlong U+007F"},
      {"\xE0\x9F\xBF", 0, "overlong U+07FF"},
      {"\xF0\x8F\xBF\xBF", 0, "overlong U+FFFF"},
      // Surrogates, and code points past the end of Unicode.
      {"\xED\xA0\x80", 0, "U+D800"},
      {"\xED\xBF\xBF", 0, "U+DFFF"},
      {"\xF4\x90\x80\x80", 0, "U+110000"},
      {"\xF5\x80\x80\x80", 0, "a lead byte above F4"},
      {"\xFF", 0, "FF begins nothing"},
      // Continuation bytes out of place, or missing.
      {"\x80", 0, "a lone continuation byte"},
      {"\xBF\xBF", 0, "a continuation byte leading"},
      {"\xC3", 0, "cut short after the lead byte"},
      {"\xE2\x82", 0, "cut short before the last byte"},
      {"\xF0\x9F\x93", 0, "four bytes cut to three"},
      {"\xC3z", 0, "ASCII where a continuation byte belongs"},
      {"\xE2\x82z", 0, "ASCII as the third byte"},
      {"\xF0\x9F\x93\xC3", 0, "a lead byte as the fourth"},
  };
  for (const SequenceCase& c : cases) {
    EXPECT_EQ(utf8_sequence_length(c.bytes, 0), c.length) << c.what;
    EXPECT_EQ(is_utf8(c.bytes), c.length == c.bytes.size()) << c.what;
  }
}

TEST(Utf8, CodePointsOfWellFormedSequences) {
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {"A", 0x41},
      {"\xC3\xA9", 0xE9},
      {"\xE2\x82\xAC", 0x20AC},
      {"\xF0\x9F\x93\x84", 0x1F4C4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const auto& [bytes, code] : cases) {
    EXPECT_EQ(utf8_code_point(bytes, 0, utf8_sequence_length(bytes, 0)), code) << bytes;
  }
}

TEST(Utf8, FirstInvalidByteInAText) {
  EXPECT_EQ(first_invalid_utf8(""), std::string_view::npos);
  EXPECT_EQ(first_invalid_utf8("caf\xC3\xA9 \xE2\x82\xAC"), std::string_view::npos);
  EXPECT_EQ(first_invalid_utf8("caf\xE9"), 3U);
  EXPECT_EQ(first_invalid_utf8("\xC3\xA9\xC3"), 2U);  // cut at the end of the text
  // Measured from `at`, which may lie past an invalid byte.
  EXPECT_EQ(first_invalid_utf8("\xFF"
                               "a\x80",
                               1),
            2U);
  // The sequence at `at` may not reach past the text's end, even where
  // the bytes beyond a view would complete it.
  const std::string whole = "a\xC3\xA9";
  EXPECT_EQ(utf8_sequence_length(std::string_view(whole).substr(0, 2), 1), 0U);
}

TEST(Utf8, PrintableCharactersLeaveOutEveryControl) {
  const std::vector<SequenceCase> cases = {
      {"a", 1, "ASCII letter"},
      {"\x1B", 0, "C0 control"},
      {"\x7F", 0, "DEL"},
      {"\xC2\x80", 0, "the first C1 control"},
      {"\xC2\x9B", 0, "CSI as a C1 control"},
      {"\xC2\x9F", 0, "the last C1 control"},
      {"\xC2\xA0", 2, "no-break space, just past them"},
      {"\xE2\x82\xAC", 3, "euro sign"},
      {"\x9B", 0, "a lone C1 byte is no UTF-8 at all"},
  };
  for (const SequenceCase& c : cases) {
    EXPECT_EQ(printable_utf8_length(c.bytes, 0), c.length) << c.what;
  }
}

}  // namespace
}  // namespace keyswap
