// File names in diagnostic lines: printable names as they stand, any other
// quoted as the shell reads it back, the form GNU ls --quoting-style=
// shell-escape writes for it.
#include "fatal/shown_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyswap {
namespace {

struct QuotingCase {
  std::string name;
  std::string shown;
};

TEST(ShownName, PrintableNamesStandAsTheyAre) {
  for (const std::string name : {"out.wsf", "de/q1/x.wsf", "my file's.wsf", "caf\xC3\xA9.wsf",
                                 "\xE2\x82\xAC \xF0\x9F\x93\x84", "a\\b", "-x"}) {
    EXPECT_EQ(shown_name(name), name);
    EXPECT_EQ(quoted_name(name), "'" + name + "'");
  }
  EXPECT_EQ(shown_name(""), "''");
  EXPECT_EQ(quoted_name(""), "''");
}

TEST(ShownName, OtherNamesAreQuotedForTheShell) {
  const std::vector<QuotingCase> cases = {
      {"a\033b", "'a'$'\\033''b'"},
      {"\033b", "''$'\\033''b'"},  // a name that starts with one
      {"a\033", "'a'$'\\033'"},    // or ends with one
      {"a\033\033b", "'a'$'\\033\\033''b'"},
      {"\n", "''$'\\n'"},
      {"a\tb\x01\x7F", "'a'$'\\t''b'$'\\001\\177'"},
      {"a\rb\bc\fd\ve\a", "'a'$'\\r''b'$'\\b''c'$'\\f''d'$'\\v''e'$'\\a'"},
      {"a b\033", "'a b'$'\\033'"},
      // Bytes that are not UTF-8: a lone C1 byte, a cut sequence, an
      // overlong form, a surrogate, beyond U+10FFFF.
      {"\x9B", "''$'\\233'"},
      {"a\xC3", "'a'$'\\303'"},
      {"\xC0\xAF", "''$'\\300\\257'"},
      {"\xED\xA0\x80", "''$'\\355\\240\\200'"},
      {"\xF4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},
      // Well-formed but acted on: C1 controls, the line separator.
      {"a\xC2\x9B"
       "b",
       "'a'$'\\302\\233''b'"},
      {"\xE2\x80\xA8x", "''$'\\342\\200\\250''x'"},
      {"caf\xC3\xA9\n", "'caf\xC3\xA9'$'\\n'"},
      // Quotes beside escapes.
      {"a\033'", "'a'$'\\033'\\'''"},
      {"'\033", "''\\'''$'\\033'"},
      {"ab'c\033d", "'ab'\\''c'$'\\033''d'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
      // The title, clear-screen and CSI sequences and a line end together.
      {"\033]0;title\a\033[2J\x9B\nz", "''$'\\033'']0;title'$'\\a\\033''[2J'$'\\233\\n''z'"},
  };
  for (const QuotingCase& c : cases) {
    EXPECT_EQ(shown_name(c.name), c.shown) << c.name;
    EXPECT_EQ(quoted_name(c.name), c.shown) << c.name;
    EXPECT_FALSE(is_printable_text(c.name)) << c.name;
  }
}

TEST(ShownName, TextKeepsItsWordsAndEscapesWhatATerminalActsOn) {
  struct TextCase {
    std::string text;
    std::string escaped;
  };
  const std::vector<TextCase> cases = {
      {"keyswap -a\033]0;x\a OUTPUT", "keyswap -a$'\\033']0;x$'\\a' OUTPUT"},
      {"\n\r", "$'\\n\\r'"},
      {"a\x9B"
       "b\xC2\x9B",
       "a$'\\233'b$'\\302\\233'"},
      // A message keeps its letters, in UTF-8 or in an 8-bit set.
      {"Datei \xC3\xBC"
       "berschrieben",
       "Datei \xC3\xBC"
       "berschrieben"},
      {"Datei \xFC"
       "berschrieben",
       "Datei \xFC"
       "berschrieben"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(escaped_text(c.text), c.escaped) << c.text;
  EXPECT_EQ(printable_prefix("ab\033cd"), 2U);
}

}  // namespace
}  // namespace keyswap
