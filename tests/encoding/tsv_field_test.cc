// A field of a tab-separated row: it stays on its line and in its column,
// reads back one way, and carries nothing a terminal acts on.
#include "encoding/tsv_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyswap {
namespace {

TEST(TsvField, EscapesWhatWouldBreakTheRowOrReachATerminal) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"de/q1/Gr\xC3\xB6\xC3\x9F"
       "e.wsf",
       "de/q1/Gr\xC3\xB6\xC3\x9F"
       "e.wsf"},
      {"a\tb\nc\\d", "a\\tb\\nc\\\\d"},
      // Every other control as its byte: CR, ESC, DEL, a C1 control in
      // UTF-8 (both of its bytes) and a lone C1 byte.
      {"\r\x1B[2J\x7F", "\\x0D\\x1B[2J\\x7F"},
      {"a\xC2\x9B"
       "b\x9B",
       "a\\xC2\\x9Bb\\x9B"},
      // Bytes that are not UTF-8, each escaped on its own; a valid
      // sequence after them is kept.
      {"caf\xE9 \xC0\xAF\xED\xA0\x80\xE2\x82\xAC",
       "caf\\xE9 \\xC0\\xAF\\xED\\xA0\\x80\xE2\x82\xAC"},
      {"\xE2\x82", "\\xE2\\x82"},  // cut short at the end
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(tsv_field(text), field) << text;
}

}  // namespace
}  // namespace keyswap
