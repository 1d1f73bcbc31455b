// A glossary's terms checked and converted into a dictionary pair, and a
// pair written back as a glossary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_tool/glossary_export.h"
#include "dictionary_tool/glossary_import.h"

namespace keyswap {
namespace {

// Whether a first line is taken as the header, with the columns picked.
bool header_of(const std::string& line, std::size_t from_column = 1, std::size_t to_column = 2) {
  ImportOptions options;
  options.from_column = from_column;
  options.to_column = to_column;
  return import_glossary(line + "\n", options).header;
}

TEST(GlossaryImport, TakesAFirstLineThatNamesBothColumnsAsTheHeader) {
  // Both columns must name something: 'en,Summe' and the single 'source' fail. Blanks around a
  // name and its case do not matter, and a language code may carry a region after '-' or '_',
  // though not an empty one.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"source,target", true}, {"From,To", true},         {" en , de ", true},
      {"en-US,de_CH", true},   {"Source term,fr", true},  {"keyword,replacement", true},
      {"if,wenn", false},      {"total,summe", false},    {"en,Summe", false},
      {"e,de", false},         {"english,german", true},  {"en-,de", false},
      {"source", false},       {"Deutsch,English", true}, {"Englisch,Deutsch", false},
  };
  for (const auto& [line, header] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(header_of(line), header);
  }
  // Only the picked columns are judged: 2 and 4 hold 'en' and 'de', while 1 and 2 hold 'number'
  // and 'en', and 'number' is no column name.
  EXPECT_TRUE(header_of("number,en,note,de", 2, 4));
  EXPECT_FALSE(header_of("number,en,note,de", 1, 2));
}

TEST(GlossaryImport, ConvertsEachTermToTheCodePage) {
  const std::string glossary =
      "\xEF\xBB\xBF"
      "en,de\r\n"
      "Total,Summe\r\n"
      "\"copy, all\",\"alles \"\"kopieren\"\"\"\r\n"
      ",\r\n"
      "fee,Geb\xC3\xBChr\r\n"
      "size,Gr\xC3\xB6\xC3\x9F"
      "e\r\n";
  struct Case {
    CodePage page;
    std::string gebuehr;
    std::string groesse;
  };
  // The literals are split before the e because a hex escape takes in as many hex digits as follow
  // it, and e is one.
  const std::vector<Case> cases = {
      {CodePage::cp850, "Geb\x81hr",
       "Gr\x94\xE1"
       "e"},
      {CodePage::cp437, "Geb\x81hr",
       "Gr\x94\xE1"
       "e"},
      {CodePage::cp1252, "Geb\xFChr",
       "Gr\xF6\xDF"
       "e"},
      {CodePage::none, "Geb\xC3\xBChr",
       "Gr\xC3\xB6\xC3\x9F"
       "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(code_page_title(c.page));
    ImportOptions options;
    options.page = c.page;
    const ImportedGlossary imported = import_glossary(glossary, options);
    EXPECT_TRUE(imported.faults.empty());
    EXPECT_TRUE(imported.header);
    // Four pairs come from five records after the header, as the one with both terms empty is
    // skipped. The terms are joined with a bare LF here, though the glossary's own lines end in CR
    // LF.
    EXPECT_EQ(imported.from, "Total\ncopy, all\nfee\nsize\n");
    EXPECT_EQ(imported.to, "Summe\nalles \"kopieren\"\n" + c.gebuehr + "\n" + c.groesse + "\n");
  }
}

TEST(GlossaryImport, ATermThatDoesNotConvertLeavesTheNextOnesConverting) {
  const ImportedGlossary imported =
      import_glossary("a,\xE2\x82\xAC\nb,\xC3\xA4\nc,\xC3\xB6\n", ImportOptions{});
  ASSERT_EQ(imported.faults.size(), 1u);
  EXPECT_EQ(imported.faults[0].line, 1u);
  // The default page is 850, where ä is 0x84 and ö is 0x94. The record with the euro sign leaves
  // no line here, not even an empty one.
  EXPECT_EQ(imported.to, "\x84\n\x94\n");
}

TEST(GlossaryImport, ColumnsAndHeaderAsAsked) {
  const std::string glossary = "1;en;x;de\n2;if;y;wenn\n";
  ImportOptions options;
  // The columns are picked in reverse, so the German term becomes the keyword. The first line then
  // offers 'de' and 'en', which is enough for it to be taken as the header and dropped.
  options.from_column = 4;
  options.to_column = 2;
  ImportedGlossary imported = import_glossary(glossary, options);
  EXPECT_TRUE(imported.faults.empty());
  EXPECT_EQ(imported.from, "wenn\n");
  EXPECT_EQ(imported.to, "if\n");
  options.header = HeaderChoice::none;
  imported = import_glossary(glossary, options);
  EXPECT_EQ(imported.from, "de\nwenn\n");
  // Fresh options bring back columns 1 and 2. Asking for a header drops 'if,wenn', which would be
  // kept as a term pair if the reader were left to decide.
  options = ImportOptions{};
  options.header = HeaderChoice::header;
  imported = import_glossary("if,wenn\nthen,dann\n", options);
  EXPECT_EQ(imported.from, "then\n");
}

TEST(GlossaryImport, ReportsEveryTermNoDictionaryLineCanHold) {
  // One byte over the 117 that a dictionary line holds.
  const std::string long_term(118, 'x');
  const std::string glossary =
      "ok,gut\n"
      "price,5 \xE2\x82\xAC\n"
      "\"two\nlines\",zwei\n"
      "lone,\"a\rb\"\n"
      "bad,\xC3(\n"
      "only\n" +
      long_term + ",lang\n" + "ctrl,\x1A\n";
  const ImportedGlossary imported = import_glossary(glossary, ImportOptions{});
  struct Expected {
    std::size_t line;
    std::size_t column;
    std::string reason;
  };
  const std::vector<Expected> expected = {
      {2, 9, "U+20AC '\xE2\x82\xAC' is not in code page 850"},
      {3, 5, "a line end inside a term"},
      {5, 8, "a line end inside a term"},
      {6, 5, "the byte 0xC3 is not UTF-8"},
      {7, 1, "the record has 1 column, none numbered 2"},
      {8, 1, "the term is 118 bytes in code page 850; a dictionary line holds at most 117"},
      {9, 6, "U+001A inside a term ends a dictionary file"},
  };
  ASSERT_EQ(imported.faults.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].reason);
    EXPECT_EQ(imported.faults[i].line, expected[i].line);
    EXPECT_EQ(imported.faults[i].column, expected[i].column);
    // rfind with position 0 matches at the start alone, so this compares a prefix and a reason may
    // go on after the words listed.
    EXPECT_EQ(imported.faults[i].reason.rfind(expected[i].reason, 0), 0u)
        << imported.faults[i].reason;
  }
}

DictionaryLines lines(std::vector<std::string> text) {
  DictionaryLines read;
  read.lines = std::move(text);
  return read;
}

TEST(GlossaryExport, WritesTheLinesBackAsUtf8AndTheyReadBackTheSame) {
  const DictionaryLines from = lines({"total", "copy, all", "say \"x\"", "\x84nderung", " if"});
  // The third line is empty but still pairs with its keyword. The sixth has no partner in the
  // other dictionary, so it is counted as unused and left out of the glossary.
  const DictionaryLines to = lines({"Summe", "alles", "",
                                    "\x8E"
                                    "nderung",
                                    "wenn", "spare"});
  const ExportedGlossary exported = export_glossary(from, to, CodePage::cp850);
  EXPECT_TRUE(exported.faults.empty());
  EXPECT_EQ(exported.unused_to_lines, 1u);
  EXPECT_EQ(exported.csv,
            "from,to\r\ntotal,Summe\r\n\"copy, all\",alles\r\n\"say \"\"x\"\"\",\r\n"
            "\xC3\xA4nderung,\xC3\x84nderung\r\n\" if\",wenn\r\n");
  // The default options suit this glossary: page 850 is the one it was exported from, and
  // 'from,to' is recognised as the header.
  const ImportedGlossary imported = import_glossary(exported.csv, ImportOptions{});
  EXPECT_TRUE(imported.faults.empty());
  EXPECT_EQ(imported.from, "total\ncopy, all\nsay \"x\"\n\x84nderung\n if\n");
  // The empty replacement comes back as an empty line, which keeps the later replacements level
  // with their keywords. A record is dropped when both of its terms are empty, not one.
  EXPECT_EQ(imported.to,
            "Summe\nalles\n\n\x8E"
            "nderung\nwenn\n");
}

TEST(GlossaryExport, NamesTheLineOfABytesItCannotConvert) {
  // The length is given because a string built from the bare literal would end at the NUL.
  const DictionaryLines from = lines({"ok", "a\x81", std::string("nul\0x", 5)});
  const ExportedGlossary cp1252 = export_glossary(from, lines({"\xC3\xA9"}), CodePage::cp1252);
  // Code page 1252 has no character at 0x81, and the NUL in the third line is refused too. The
  // replacement's two bytes are both characters of that page, and the two keywords without a
  // replacement line add no faults.
  ASSERT_EQ(cp1252.faults.size(), 2u);
  EXPECT_EQ(cp1252.faults[0].line, 2u);
  EXPECT_EQ(cp1252.faults[0].reason, "the byte 0x81 is not a character of code page 1252");
  EXPECT_EQ(cp1252.faults[1].line, 3u);
  // Without a code page the bytes must already be UTF-8, and 0x81 is a continuation byte with no
  // lead byte before it.
  const ExportedGlossary utf8 = export_glossary(lines({"a\x81"}), lines({"b"}), CodePage::none);
  ASSERT_EQ(utf8.faults.size(), 1u);
  EXPECT_EQ(utf8.faults[0].reason, "the byte 0x81 is not UTF-8");
}

}  // namespace
}  // namespace keyswap
