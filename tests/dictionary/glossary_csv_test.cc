// The glossary reader: RFC 4180 quoting, the separator a glossary's first
// record shows, and the file positions its faults are reported at.
#include "dictionary_tool/glossary_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyswap {
namespace {

using Records = std::vector<std::vector<std::string>>;

// Flattens a table to its field texts so that a whole parse compares with one expected literal;
// start and origin are dropped here and checked in a separate test.
Records fields_of(const CsvTable& table) {
  Records records;
  for (const CsvRecord& record : table.records) {
    std::vector<std::string> fields;
    for (const CsvField& field : record.fields) fields.push_back(field.text);
    records.push_back(fields);
  }
  return records;
}

TEST(GlossaryCsv, ReadsQuotedFieldsLineEndsAndSeparators) {
  struct Case {
    std::string bytes;
    char separator;
    Records records;
  };
  // The first record settles the separator: a comma outside quotes wins over tab and semicolon,
  // and a tab wins over a semicolon. In "a;b\nc;d,e" the later comma is therefore plain text.
  // Blank lines yield no record, while "c," yields a second, empty field. Literals are split after
  // a hex escape where the next letter would be read as another hex digit.
  const std::vector<Case> cases = {
      {"a,b\r\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
      {"\xEF\xBB\xBF"
       "a,b\n",
       ',',
       {{"a", "b"}}},
      {"\"x, y\",\"say \"\"hi\"\"\"\n", ',', {{"x, y", "say \"hi\""}}},
      {"\"two\r\nlines\",b\n\n\r\nc,\n", ',', {{"two\r\nlines", "b"}, {"c", ""}}},
      {"a\tb; c\n\"d\te\"\tf\n", '\t', {{"a", "b; c"}, {"d\te", "f"}}},
      {"\"a,b\"\tc\n", '\t', {{"a,b", "c"}}},
      {"a;b\nc;d,e\n", ';', {{"a", "b"}, {"c", "d,e"}}},
      {"a\tb;c,d\n", ',', {{"a\tb;c", "d"}}},
      {"5\" disk,x\"y\n\"\",\n", ',', {{"5\" disk", "x\"y"}, {"", ""}}},
      {"lone\rcr,b\n", ',', {{"lone\rcr", "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    CsvTable table;
    EXPECT_FALSE(read_csv(c.bytes, table).has_value());
    EXPECT_EQ(table.separator, c.separator);
    EXPECT_EQ(fields_of(table), c.records);
  }
}

TEST(GlossaryCsv, EveryByteKeepsItsPlaceInTheFile) {
  const std::string bytes = "\xEF\xBB\xBFk,\"a\"\"b\nc\"\n";
  CsvTable table;
  ASSERT_FALSE(read_csv(bytes, table).has_value());
  ASSERT_EQ(table.records.size(), 1u);
  const CsvField& quoted = table.records[0].fields[1];
  EXPECT_EQ(quoted.text, "a\"b\nc");
  // The mark fills bytes 0 to 2, so k is at 3 and the opening quote at 5. start names that quote,
  // not the first character of the text.
  EXPECT_EQ(quoted.start, 5u);
  // One entry per byte of text: the doubled quote at 7 and 8 becomes one character mapped to 7, so
  // 8 is skipped.
  EXPECT_EQ(quoted.origin, (std::vector<std::size_t>{6, 7, 9, 10, 11}));
  // The byte order mark is no column; a column counts characters, not bytes.
  const std::string text =
      "\xEF\xBB\xBF"
      "ab\n\xC3\xA9\xE2\x82\xAC"
      "x";
  EXPECT_EQ(position_of(text, 3).line, 1u);
  EXPECT_EQ(position_of(text, 3).column, 1u);
  EXPECT_EQ(position_of(text, 6).line, 2u);
  EXPECT_EQ(position_of(text, 11).column, 3u);
}

TEST(GlossaryCsv, ReportsBrokenQuotingWhereItIs) {
  struct Case {
    std::string bytes;
    std::size_t at;
  };
  // An unclosed field is reported at its opening quote, byte 6; text after a closing quote is
  // reported at the first stray character, byte 5.
  const std::vector<Case> cases = {{"a,b\nc,\"open\n", 6}, {"a,\"b\"c\n", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    CsvTable table;
    const auto fault = read_csv(c.bytes, table);
    // Stops before the dereference below when no fault came back.
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->at, c.at);
  }
}

TEST(GlossaryCsv, QuotesAFieldOnlyWhereReadingItBackNeedsIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"a\r\nb", "\"a\r\nb\""},
      {" lead", "\" lead\""},
      {"trail\t", "\"trail\t\""},
      {"in side", "in side"},
      {"Stra\xC3\x9F"
       "e",
       "Stra\xC3\x9F"
       "e"},
  };
  for (const auto& [field, written] : cases) {
    std::string line;
    append_csv_field(line, field);
    EXPECT_EQ(line, written);
    CsvTable table;
    // The added ",x" fixes comma as the separator and keeps an empty field from reading as a blank
    // line.
    ASSERT_FALSE(read_csv(line + ",x\n", table).has_value());
    EXPECT_EQ(table.records.at(0).fields.at(0).text, field);
  }
}

}  // namespace
}  // namespace keyswap
