// The glossary reader: RFC 4180 quoting, the separator a glossary's first
// record shows, the file positions its faults are reported at, and the
// quoting export writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dictionary_tool/glossary_csv.h"
#include "dictionary_tool/glossary_reader.h"
#include "support/files.h"

namespace keyswap {
namespace {

using Records = std::vector<std::vector<std::string>>;

// What the reader makes of `bytes`: each record's first two columns, the
// separator, and the fault that ended it, if one did.
struct Read {
  Records records;
  char separator = ',';
  bool fault = false;
  GlossaryPlace fault_at;
  std::vector<GlossaryRecord> kept;
};

// Steps through the records until the end or the first fault, with the place of a fault written
// straight into the result. Records read before a fault stay in it.
Read read_glossary(const std::string& bytes) {
  Read read;
  std::FILE* file = testing::stream_of(bytes);
  GlossaryReader reader;
  reader.file = file;
  GlossaryRecord record;
  std::string reason;
  for (RecordStep step;
       (step = next_glossary_record(reader, record, read.fault_at, reason)) != RecordStep::end;) {
    if (step != RecordStep::record) {
      read.fault = true;
      break;
    }
    std::vector<std::string> fields;
    for (const KeptField* field : {&record.from, &record.to}) {
      // An absent column adds nothing, while an empty one adds an empty string: "only" gives one
      // field, "c," gives two.
      if (field->present) fields.push_back(field->text);
    }
    read.records.push_back(fields);
    read.kept.push_back(record);
  }
  read.separator = reader.separator;
  std::fclose(file);
  return read;
}

TEST(GlossaryCsv, ReadsQuotedFieldsLineEndsAndSeparators) {
  struct Case {
    std::string bytes;
    char separator;
    Records records;
  };
  // A separator counts outside quotes and in the first record alone: "a;b" settles on the
  // semicolon although the next record holds a comma. Where several stand there, the comma wins
  // over the tab and the tab over the semicolon. Blank lines give no record; a quote within an
  // unquoted field and a lone CR are plain text.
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
      {"only\n", ',', {{"only"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const Read read = read_glossary(c.bytes);
    EXPECT_FALSE(read.fault);
    EXPECT_EQ(read.separator, c.separator);
    EXPECT_EQ(read.records, c.records);
  }
}

TEST(GlossaryCsv, EveryByteKeepsItsPlaceInTheFile) {
  // The byte order mark is no column; a column counts characters, not
  // bytes; a doubled quote takes two.
  const Read read = read_glossary("\xEF\xBB\xBFk,\"a\"\"b\nc\"\n\xC3\xA9\xE2\x82\xAC,x\n");
  ASSERT_EQ(read.kept.size(), 2u);
  const KeptField& quoted = read.kept[0].to;
  EXPECT_EQ(quoted.text, "a\"b\nc");
  EXPECT_EQ(quoted.start.offset, 5u);
  EXPECT_EQ(quoted.start.column, 3u);
  // The mark takes offsets 0 to 2, k 3, the comma 4 and the opening quote 5. So a is at 6, the
  // doubled quote at 7 and 8, b at 9, the line end at 10 and c at 11.
  const std::vector<std::uint64_t> offsets = {6, 7, 9, 10, 11};
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    EXPECT_EQ(place_in_field(quoted, i).offset, offsets[i]) << i;
  }
  EXPECT_EQ(place_in_field(quoted, 4).line, 2u);
  EXPECT_EQ(place_in_field(quoted, 4).column, 1u);
  const KeptField& second = read.kept[1].to;
  EXPECT_EQ(second.start.line, 3u);
  EXPECT_EQ(second.start.column, 4u);
}

TEST(GlossaryCsv, ReportsBrokenQuotingWhereItIs) {
  struct Case {
    std::string bytes;
    std::uint64_t at;
  };
  // An unclosed field is reported at its opening quote, offset 6, not at the end of the file. Text
  // after a closing quote is reported at its first byte, the c at offset 5.
  const std::vector<Case> cases = {{"a,b\nc,\"open\n", 6}, {"a,\"b\"c\n", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const Read read = read_glossary(c.bytes);
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault_at.offset, c.at);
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
    // The second column keeps the empty field's record from being a blank line, which the reader
    // would skip, and puts a comma in the first record to settle the separator.
    const Read read = read_glossary(line + ",x\n");
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].at(0), field);
  }
}

}  // namespace
}  // namespace keyswap
