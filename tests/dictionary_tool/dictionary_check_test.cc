// The checks of keyswap-dict on small dictionary pairs built from bytes:
// each one fires on the fault it is for, with the file and line it names,
// and none fires on the bundled dictionaries.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/check_run.h"
#include "dictionary_tool/dictionary_checks.h"
#include "dictionary_tool/dictionary_source.h"
#include "dictionary_tool/first_lines.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "platform/text_reader.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace keyswap {
namespace {

// The lines of a text file as the checks see them, NUL bytes kept: up to
// the first 0x1A, cut at each LF, a CR before it dropped; a last line
// without a line end is still a line.
std::vector<std::string> lines_kept_whole(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  return lines;
}

// The output of run_check over two files holding `from` and `to`, line by
// line, the files named "from" and "to".
std::vector<std::string> check_output(const std::string& from, const std::string& to,
                                      DictionaryCharset charset, bool quiet = false) {
  testing::TempDir dir;
  testing::write_file(dir.path("from"), from);
  testing::write_file(dir.path("to"), to);
  DictionarySource from_source;
  DictionarySource to_source;
  EXPECT_EQ(open_dictionary_source(dir.path("from"), from_source), "");
  EXPECT_EQ(open_dictionary_source(dir.path("to"), to_source), "");
  std::FILE* out = std::tmpfile();
  const CheckReport report = run_check(from_source, to_source, charset, quiet, out, shown_ascii(),
                                       shown_text(CodePage::none, "UTF-8"));
  EXPECT_FALSE(report.from_failed || report.to_failed);
  std::string written(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  written.resize(std::fread(written.data(), 1, written.size(), out));
  std::fclose(out);
  std::vector<std::string> lines;
  const std::string prefix = dir.root + "/";
  for (std::size_t start = 0, end; start < written.size(); start = end + 1) {
    end = written.find('\n', start);
    std::string line = written.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    lines.push_back(line);
  }
  if (quiet) lines.push_back(std::to_string(report.findings));
  return lines;
}

// Every finding as "from:LINE: error: TEXT" (or to:, warning:, note:).
std::vector<std::string> findings_for(const std::string& from, const std::string& to,
                                      DictionaryCharset charset = DictionaryCharset::unknown) {
  return check_output(from, to, charset);
}

struct CheckCase {
  const char* what;
  std::string from;
  std::string to;
  DictionaryCharset charset;
  // The one finding expected: where, and a part of its text.
  std::string where;
  std::string says;
};

TEST(DictionaryCheck, EachCheckFiresOnceWhereItsFaultIs) {
  const DictionaryCharset plain = DictionaryCharset::unknown;
  const DictionaryCharset pc850 = DictionaryCharset::pc850;
  const std::vector<CheckCase> cases = {
      {"to dictionary a line short", "if\nthen\nelse\n", "wenn\ndann\n", plain, "from:3: error:",
       "3 lines in the from dictionary, 2 in the to dictionary: the keywords from this line on "
       "have no replacement"},
      {"to dictionary a line long", "if\n", "wenn\ndann\n", plain,
       "to:2: error:", "the replacements from this line on are never used"},
      {"duplicate keyword, case aside", "total\nif\nTOTAL\n", "Summe\nwenn\nGesamt\n", plain,
       "from:3: warning:", "keyword 'total' is the same as on line 1"},
      {"empty from-line", "if\n\nthen\n", "wenn\nleer\ndann\n", plain,
       "from:2: warning:", "empty keyword: it never matches, and the replacement 'leer'"},
      {"trailing blank in a keyword", "if \n", "wenn\n", plain,
       "from:1: warning:", "keyword 'if ' ends with a blank"},
      {"leading tab in a keyword", "\tif\n", "wenn\n", plain,
       "from:1: warning:", "keyword '\\x09if' begins with a blank"},
      {"blanks around a replacement", "if\n", " wenn \n", plain,
       "to:1: warning:", "replacement ' wenn ' begins and ends with a blank"},
      {"byte order mark in the from dictionary", "\xEF\xBB\xBFif\nthen\n", "wenn\ndann\n", plain,
       "from:1: error:", "byte order mark (EF BB BF), which becomes part of the first keyword"},
      {"byte order mark in the to dictionary", "if\n", "\xEF\xBB\xBFwenn\n", plain,
       "to:1: error:", "part of the first replacement"},
      {"lone CR", "if\nth\ren\r\n", "wenn\ndann\r\n", plain,
       "from:2: warning:", "a CR that does not end the line is part of the keyword 'th\\x0Den'"},
      {"NUL inside a line", std::string("if\nth\0en\n", 9), "wenn\ndann\n", plain, "from:2: error:",
       "a NUL byte ends the keyword 'th' here: the rest of the line, 'en', is dropped"},
      {"0x1A inside the file", "if\nthen\x1A\nelse\n", "wenn\ndann\n", plain, "from:2: error:",
       "a byte 0x1A ends the file here: the rest of the file (2 more line ends) is never read"},
      {"0x1A at the start of a line",
       "if\n\x1A"
       "else\n",
       "wenn\n", plain, "from:2: error:",
       "a byte 0x1A ends the file here: the rest of the file (1 more line ends) is never read"},
      {"identical pair", "if\ntotal\n", "wenn\ntotal\n", plain,
       "from:2: warning:", "the replacement is the keyword itself, 'total'"},
      {"UTF-8 keyword",
       "stra\xC3\x9F"
       "e\n",
       "street\n", plain, "from:1: warning:",
       "holds UTF-8 text: it matches text files and worksheets written in UTF-8, but never a "
       "label of a version-4 worksheet"},
      {"UTF-8 keyword meant for version 4",
       "stra\xC3\x9F"
       "e\n",
       "street\n", pc850,
       "from:1: error:", "holds UTF-8 text, which never matches a label of a version-4 worksheet"},
      {"high bytes that are not UTF-8", "caf\x82\n", "cafe\n", plain, "from:1: warning:",
       "holds bytes 0x80-0xFF that are not UTF-8; if the dictionary is in PC code page 850"},
      {"UTF-8 replacement meant for version 4", "cafe\n", "caf\xC3\xA9\n", pc850,
       "to:1: warning:", "replacement 'caf\\xC3\\xA9' holds UTF-8 text"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> found = findings_for(c.from, c.to, c.charset);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_EQ(found[0].rfind(c.where, 0), 0u) << found[0];
    EXPECT_NE(found[0].find(c.says), std::string::npos) << found[0];
  }
}

TEST(DictionaryCheck, QuietOnWhatIsNoFault) {
  // CR LF line ends, a 0x1A that only ends the file, a case-only change
  // (name -> Name), an empty to-line, bytes of code page 850 in a
  // dictionary meant for it, and blanks inside entries.
  EXPECT_EQ(findings_for("name\r\ngo to\r\nif\r\n\x1A", "Name\r\ngehe zu\r\n\r\n\x1A"),
            std::vector<std::string>{});
  EXPECT_EQ(findings_for("caf\x82\n", "Caf\x82\n", DictionaryCharset::pc850),
            std::vector<std::string>{});
  // Code page 850 bytes in the shape of an overlong form, a surrogate and a
  // code point past U+10FFFF are no UTF-8 text.
  EXPECT_EQ(findings_for("\xE0\x90\x80\n\xED\xA0\x80\n\xF4\x90\x80\x80\n", "a\nb\nc\n",
                         DictionaryCharset::pc850),
            std::vector<std::string>{});
  EXPECT_EQ(findings_for("", ""), std::vector<std::string>{});
}

TEST(DictionaryCheck, NotesKeywordsThatShareAReplacement) {
  // An empty to-line inserts the keyword as written; case does not tell
  // replacements apart, as a translation back matches them; a keyword that
  // is never used, or whose occurrences stay, inserts nothing.
  const std::string back = ": a translation back cannot tell them apart";
  struct Case {
    const char* what;
    std::string from;
    std::string to;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"the same replacement",
       "sum\nif\ntotal\n",
       "Summe\nwenn\nSumme\n",
       {"from:3: note: 'Summe' is also the replacement of line 1" + back}},
      {"differing in case",
       "sum\ntotal\n",
       "Summe\nSUMME\n",
       {"from:2: note: 'SUMME' is also the replacement of line 1, 'Summe', case aside" + back}},
      {"an empty to-line first",
       "Summe\ntotal\n",
       "\nSumme\n",
       {"from:2: note: 'Summe' is also the replacement of line 1" + back}},
      {"an empty to-line later",
       "total\nSumme\n",
       "Summe\n\n",
       {"from:2: note: the empty to-line stands for the keyword itself, 'Summe', which is also "
        "the replacement of line 1" +
        back}},
      {"a shadowed keyword",
       "total\nTotal\n",
       "Summe\nSumme\n",
       {"from:2: warning: keyword 'total' is the same as on line 1 (ASCII case aside), which "
        "always wins: this line is never used"}},
      {"no to-line left",
       "sum\ntotal\nsumme\n",
       "Summe\nGesamt\n",
       {"from:3: error: 3 lines in the from dictionary, 2 in the to dictionary: the keywords "
        "from this line on have no replacement and are left as they stand; if a line is missing "
        "or extra higher up, every pair after it is shifted by one"}},
      {"no keyword",
       "sum\n\n",
       "Summe\nSumme\n",
       {"from:2: warning: empty keyword: it never matches, and the replacement 'Summe' on its "
        "line is never used"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findings_for(c.from, c.to), c.found);
  }
  // Notes are not findings: they leave the count, and so the exit status.
  EXPECT_EQ(check_output("sum\ntotal\n", "Summe\nSumme\n", DictionaryCharset::unknown, true),
            std::vector<std::string>{"0"});
}

TEST(DictionaryCheck, FindingsComeByFileThenLine) {
  // The to dictionary's finding comes last although it was found first of
  // the pair checks; on one line the findings keep the order they were made.
  const std::vector<std::string> found = findings_for("a \nb\nB\n", " x\ny\n");
  ASSERT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
  EXPECT_EQ(found[0].substr(0, 16), "from:1: warning:");
  EXPECT_EQ(found[1].substr(0, 14), "from:3: error:");  // the line counts
  EXPECT_NE(found[2].find("from:3: warning: keyword 'b' is the same as on line 2"),
            std::string::npos);
  EXPECT_EQ(found[3].substr(0, 14), "to:1: warning:");
}

TEST(DictionaryCheck, TheBundledDictionariesAreClean) {
  const std::string from = testing::read_file(EXAMPLES_DIR "/english.dic");
  const std::string to = testing::read_file(EXAMPLES_DIR "/german.dic");
  EXPECT_EQ(findings_for(from, to), std::vector<std::string>{});
  EXPECT_EQ(findings_for(from, to, DictionaryCharset::pc850), std::vector<std::string>{});
}

TEST(DictionaryCheck, TellsDictionariesFromOtherFiles) {
  // Two NUL bytes first are what keyswap refuses as a worksheet, whatever
  // follows them; a single one is a finding of the checks.
  std::string binary;
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  struct Case {
    std::string bytes;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {testing::read_file(EXAMPLES_DIR "/macros.wsf"), "looks like a worksheet, not a dictionary"},
      {std::string("\0\0if\nthen\n", 10), "looks like a worksheet, not a dictionary"},
      {binary, "is a binary file, not a dictionary"},
      {testing::read_file(EXAMPLES_DIR "/english.dic"), ""},
      {std::string("if\nth\0en\n", 9), ""},
      {std::string("\0if\n", 4), ""},
      {"", ""},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes.substr(0, 12)));
    testing::write_file(dir.path("file"), c.bytes);
    DictionarySource source;
    EXPECT_EQ(open_dictionary_source(dir.path("file"), source), c.fault);
  }
}

TEST(DictionaryCheck, ReadsLinesAndEntriesAsKeyswapDoes) {
  // The checks read their lines themselves, to see past a 0x1A; lines and
  // entries must be those of keyswap's own reader, across block boundaries
  // too (a CR LF split by one, a line longer than a block).
  const std::string block_edge = std::string((1 << 16) - 1, 'x') + "\r\nnext\n";
  const std::string long_line = std::string(200'000, 'y') + "\r\nz";
  const std::vector<std::string> files = {
      "",
      "if\r\nthen\n",
      "a\rb\n\n\nc",
      std::string("nu\0l\n\0\n", 7),
      "cut\x1A\nafter\n",
      "x\n\x1A",
      "\r\n\r",
      block_edge,
      long_line,
  };
  for (const std::string& from : files) {
    for (const std::string& to : files) {
      SCOPED_TRACE(::testing::PrintToString(from.substr(0, 16) + " | " + to.substr(0, 16)));
      testing::TempDir dir;
      testing::write_file(dir.path("from"), from);
      testing::write_file(dir.path("to"), to);
      DictionarySource from_source;
      DictionarySource to_source;
      ASSERT_EQ(open_dictionary_source(dir.path("from"), from_source), "");
      ASSERT_EQ(open_dictionary_source(dir.path("to"), to_source), "");
      std::FILE* from_file = testing::stream_of(from);
      std::FILE* to_file = testing::stream_of(to);
      TextReader from_reader = make_text_reader(from_file);
      TextReader to_reader = make_text_reader(to_file);
      std::string from_line;
      std::string to_line;
      KeywordPair expected;
      while (read_dict_entry(from_reader, to_reader, expected)) {
        ASSERT_EQ(next_source_line(from_source, from_line), SourceLine::line);
        const bool has_to = next_source_line(to_source, to_line) == SourceLine::line;
        const std::string_view to_view = to_line;
        const KeywordPair entry = entry_of_lines(from_line, has_to ? &to_view : nullptr);
        EXPECT_EQ(entry.from_word, expected.from_word);
        EXPECT_EQ(entry.to_word, expected.to_word);
        EXPECT_EQ(entry.keeps_occurrence, expected.keeps_occurrence);
      }
      EXPECT_EQ(next_source_line(from_source, from_line), SourceLine::end);
      std::fclose(from_file);
      std::fclose(to_file);
      // Line by line, NUL bytes kept, as the checks see them.
      const std::vector<std::string> lines = lines_kept_whole(to);
      for (std::size_t at = to_source.line; at < lines.size(); ++at) {
        ASSERT_EQ(next_source_line(to_source, to_line), SourceLine::line);
        EXPECT_EQ(to_line, lines[at]);
      }
      EXPECT_EQ(next_source_line(to_source, to_line), SourceLine::end);
    }
  }
}

TEST(FirstLines, RemembersTheFirstLineOfEachTextCaseAside) {
  // Enough texts for the table to grow several times, the empty one and
  // bytes above 0x7F among them, which have no case.
  FirstLines seen;
  std::vector<std::string> texts = {"", "\xC4rger", "\xE4rger", "a b"};
  for (int i = 0; i < 5000; ++i) texts.push_back("word" + std::to_string(i * 7919));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Sighting sighting = see_text(seen, texts[i], i + 1);
    EXPECT_TRUE(sighting.first) << texts[i];
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::string upper = texts[i];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Sighting sighting = see_text(seen, upper, 99'999);
    ASSERT_FALSE(sighting.first) << upper;
    EXPECT_EQ(sighting.line, i + 1);
    EXPECT_EQ(sighting.as_first, texts[i]);
  }
  EXPECT_TRUE(see_text(seen, "word1", 1).first);
}

TEST(NumberedDictionary, NamesTheLineOfEveryEntry) {
  // List order is longest first, so the lines come out of order.
  std::FILE* from = testing::stream_of("go\ngo to\nif\nthen\nGO\n");
  std::FILE* to = testing::stream_of("geh\ngehe zu\nwenn\ndann\nlos\n");
  NumberedDictionary numbered;
  load_numbered_dictionary(numbered, from, to);
  std::fclose(from);
  std::fclose(to);
  const std::vector<std::string> lines = {"go", "go to", "if", "then", "go"};
  ASSERT_EQ(numbered.line_of_entry.size(), lines.size());
  EXPECT_EQ(numbered.dictionary.entries[0].from_word, "go to");
  for (std::size_t entry = 0; entry < lines.size(); ++entry) {
    const std::size_t line = numbered.line_of_entry[entry];
    EXPECT_EQ(numbered.dictionary.entries[entry].from_word, lines[line - 1]) << "line " << line;
  }
  EXPECT_EQ(numbered.dictionary.entries[4].to_word, "los");
  EXPECT_EQ(numbered.line_of_entry[4], 5u);
}

}  // namespace
}  // namespace keyswap
