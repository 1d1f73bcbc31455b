// keyswap-dict import and export run end to end: the files they write, byte
// for byte, what they refuse, and a glossary's round trip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_tool/tool_run.h"

namespace keyswap {
namespace {

using testing::CommandResult;
using testing::DictToolRun;

TEST(GlossaryTool, ImportWritesBothDictionariesWithCrLf) {
  DictToolRun tool;
  // Four columns, with language names in the first two and codes in the last two, so the terms
  // wanted are reached through --columns alone.
  tool.file("terms.csv",
            "\xEF\xBB\xBF"
            "English,German,en,de\r\n"
            "x,y,Total,Summe\r\n"
            "x,y,\"copy, all\",\"alles\r\nkopieren\"\r\n");
  // The last record holds a tab and nothing else. Both of its terms are empty, so it adds no line
  // to either dictionary.
  tool.file("terms.tsv", "en\tde\nTotal\tSumme\n\"say \"\"x\"\"\"\tsage \xC3\xA4\n\t\n");
  CommandResult tsv = tool.dict({"import", "terms.tsv", "from.dic", "to.dic"});
  EXPECT_EQ(tsv.status, 0) << tsv.err;
  EXPECT_EQ(tsv.out, "");
  // Taking the first line as the header is announced on standard error although the run succeeds,
  // as a term pair dropped by mistake would otherwise go unnoticed.
  EXPECT_EQ(tsv.err,
            "keyswap-dict: terms.tsv:1: taken as the header line (say --no-header if it is a term "
            "pair)\n");
  EXPECT_EQ(tool.read("from.dic"), "Total\r\nsay \"x\"\r\n");
  EXPECT_EQ(tool.read("to.dic"), "Summe\r\nsage \x84\r\n");
  // Columns 3 and 4 are picked; the line end inside the second term stops
  // the import there.
  CommandResult csv =
      tool.dict({"import", "--columns=3,4", "--charset=none", "terms.csv", "from.dic", "to.dic"});
  EXPECT_EQ(csv.status, 1);
  // Column 23 is the CR: x, y and their commas fill 1 to 4, the first quoted term 5 to 15, a comma
  // 16, the opening quote 17 and 'alles' 18 to 22. The header notice does not appear when the
  // import fails.
  EXPECT_EQ(csv.err,
            "keyswap-dict: terms.csv:3:23: error: a line end inside a term, which a dictionary "
            "line cannot hold\nkeyswap-dict: terms.csv: nothing written\n");
  // Still the text of the tab-separated import before: a failed import leaves existing
  // dictionaries as they were.
  EXPECT_EQ(tool.read("to.dic"), "Summe\r\nsage \x84\r\n");
}

TEST(GlossaryTool, ATermTheCodePageLacksWritesNothing) {
  DictToolRun tool;
  tool.file("from.dic", "old\r\n");
  tool.file("terms.csv", "source,target\nprice,Preis\n\"in \xE2\x82\xAC\",in Euro\nok,gut\n");
  // The snapshot holds an old from.dic and no to.dic, so comparing with it shows both that the old
  // file is kept and that no new one is left behind, not even for the terms that did convert.
  const auto before = testing::snapshot_dir(tool.dir.root);
  for (const char* charset : {"--charset=850", "--charset=437"}) {
    CommandResult result = tool.dict({"import", charset, "terms.csv", "from.dic", "to.dic"});
    EXPECT_EQ(result.status, 1);
    // The opening quote is column 1 and 'in' with its blank takes 2 to 4, which puts the euro sign
    // at 5. Adding 10 to the pointer steps over '--charset=' and leaves the page number.
    EXPECT_EQ(result.err, std::string("keyswap-dict: terms.csv:3:5: error: U+20AC '\xE2\x82\xAC' "
                                      "is not in code page ") +
                              (charset + 10) + "\nkeyswap-dict: terms.csv: nothing written\n");
    EXPECT_EQ(testing::snapshot_dir(tool.dir.root), before);
  }
  CommandResult cp1252 = tool.dict({"import", "--charset=1252", "terms.csv", "from.dic", "to.dic"});
  EXPECT_EQ(cp1252.status, 0) << cp1252.err;
  // Code page 1252 has the euro sign at 0x80, so the same glossary now converts, and the old
  // from.dic is replaced.
  EXPECT_EQ(tool.read("from.dic"), "price\r\nin \x80\r\nok\r\n");
}

TEST(GlossaryTool, ExportThenImportGivesTheSameDictionaries) {
  DictToolRun tool;
  tool.file("english.dic", testing::read_file(std::string(EXAMPLES_DIR) + "/english.dic"));
  tool.file("german.dic", testing::read_file(std::string(EXAMPLES_DIR) + "/german.dic"));
  // The last keyword needs quoting on two counts, its leading blank and its quotes, and both must
  // survive the trip.
  tool.file("from850.dic", "\x84nderung\r\nsize\r\n copy, \"all\"\r\n");
  tool.file("to850.dic",
            "\x8E"
            "nderung\r\nGr\x94\xE1"
            "e\r\nalles\r\n");
  struct Case {
    std::string from;
    std::string to;
    std::string charset;
  };
  // The last two cases share their dictionaries, since the letters used, ä, Ä, ö and ß, have the
  // same bytes in code pages 850 and 437.
  const std::vector<Case> cases = {{"english.dic", "german.dic", "--charset=850"},
                                   {"from850.dic", "to850.dic", "--charset=850"},
                                   {"from850.dic", "to850.dic", "--charset=437"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " " + c.charset);
    CommandResult exported = tool.dict({"export", c.charset, c.from, c.to, "glossary.csv"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    CommandResult imported =
        tool.dict({"import", c.charset, "glossary.csv", "back-from.dic", "back-to.dic"});
    // Standard error is shown on failure but not required to be empty, because the import
    // announces the header line that export wrote.
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The comparison is byte for byte. Import writes CR LF, so a dictionary has to use CR LF line
    // ends itself to come back the same.
    EXPECT_EQ(tool.read("back-from.dic"), tool.read(c.from));
    EXPECT_EQ(tool.read("back-to.dic"), tool.read(c.to));
  }
  // Each turn of the loop writes glossary.csv anew, so this is the output of the last case, the
  // one for code page 437.
  EXPECT_EQ(tool.read("glossary.csv"),
            "from,to\r\n\xC3\xA4nderung,\xC3\x84nderung\r\nsize,Gr\xC3\xB6\xC3\x9F"
            "e\r\n"
            "\" copy, \"\"all\"\"\",alles\r\n");
}

TEST(GlossaryTool, RefusesToOverwriteWhatItReadsAndBadArguments) {
  DictToolRun tool;
  tool.file("g.csv", "a,b\n");
  tool.file("f.dic", "a\r\n");
  // The length is given because the bytes include NULs, at which a string built from the bare
  // literal would end.
  tool.file("w.wsf", std::string("\0\0\x02\0\x04\x04", 6));
  const auto before = testing::snapshot_dir(tool.dir.root);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The output is compared with the input as a file and not as spelled: './g.csv' is found to be
  // 'g.csv'. Column numbers start at 1, so '0,2' is refused, and a lone '2' lacks its partner.
  const std::vector<Case> cases = {
      {{"import", "g.csv", "f.dic", "./g.csv"}, "g.csv: is the glossary read"},
      // A worksheet where a file is to be written is names in the wrong order.
      {{"import", "g.csv", "f.dic", "w.wsf"}, "w.wsf: exists and is a worksheet; not replaced"},
      {{"export", "f.dic", "f.dic", "w.wsf"}, "w.wsf: exists and is a worksheet; not replaced"},
      {{"coverage", "--html=w.wsf", "f.dic", "f.dic", "-g.csv"}, "w.wsf: exists and is a"},
      // Names reach standard error quoted, whichever line names them.
      {{"import", "e\033[2J.csv", "f", "t"}, "keyswap-dict: 'e'$'\\033''[2J.csv': No such"},
      {{"import", "g.csv", "n\033o/f.dic", "t.dic"}, ": 'n'$'\\033''o/f.dic': cannot be written"},
      {{"import", "g.csv", "t.dic", "t.dic"}, "t.dic: is named as both dictionaries"},
      {{"export", "f.dic", "f.dic", "f.dic"}, "f.dic: is a dictionary read"},
      {{"import", "--charset=1253", "g.csv", "f", "t"}, "unknown character set '1253'"},
      {{"import", "--columns=0,2", "g.csv", "f", "t"}, "--columns takes two column numbers"},
      {{"import", "--columns=2", "g.csv", "f", "t"}, "--columns takes two column numbers"},
      {{"import", "g.csv", "f"}, "import takes a GLOSSARY and the FROM and TO dictionaries"},
      {{"import", "--charset"}, "import: option '--charset' needs a value"},
      {{"export", "--columns=1,2", "f.dic", "f.dic", "x.csv"}, "export has no option '--columns"},
      {{"export", "--header=source", "f.dic", "f.dic", "x.csv"},
       "--header takes the names of the two columns"},
      {{"import", "missing.csv", "f", "t"}, "missing.csv: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandResult result = tool.dict(c.args);
    // Status 2 stands for arguments and files that cannot be used. A glossary that is read but
    // holds faulty terms ends with 1 instead.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Compared after each run, so a case that wrote something is caught under its own trace.
    EXPECT_EQ(testing::snapshot_dir(tool.dir.root), before);
  }
  // Too few names also bring the pointer to --help.
  CommandResult usage = tool.dict({"import", "g.csv"});
  EXPECT_NE(usage.err.find("Try 'keyswap-dict --help' for more information.\n"), std::string::npos);
  CommandResult help = tool.dict({"--help"});
  for (const char* shown :
       {"keyswap-dict import [--charset=850|437|1252|none] [--columns=N,M]",
        "keyswap-dict export [--charset=850|437|1252|none] [--header=FROM,TO]", "--html=PAGE"}) {
    EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
  }
}

TEST(GlossaryTool, LanguageNamesHeadTheColumnsAndAPairThatLooksLikeAHeaderIsNoted) {
  DictToolRun tool;
  struct Case {
    std::string first_line;
    std::string from;  // the from dictionary written
    std::string err;
  };
  const std::string header_taken =
      "keyswap-dict: g.csv:1: taken as the header line (say --no-header if it is a term pair)\n";
  // Language names are known in the language itself and in English, whatever their case, beyond
  // ASCII too: 'ESPAÑOL' and 'Čeština' count. 'Word,Wort' is kept as a pair but noted, while
  // 'Total2,Summe2' and 'if,wenn' are kept without a word.
  const std::vector<Case> cases = {
      {"English,Deutsch", "Total\r\n", header_taken},
      {"Fran\xC3\xA7"
       "ais,ESPA\xC3\x91OL",
       "Total\r\n", header_taken},
      {"\xC4\x8C"
       "e\xC5\xA1tina,Polski",
       "Total\r\n", header_taken},
      {"Word,Wort", "Word\r\nTotal\r\n",
       "keyswap-dict: g.csv:1: note: taken as a term pair; say --header if it names the "
       "columns\n"},
      {"Total2,Summe2", "Total2\r\nTotal\r\n", ""},
      {"if,wenn", "if\r\nTotal\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    // The glossary is replaced on each turn and the import writes f.dic over, so no case sees the
    // lines of the one before.
    tool.file("g.csv", c.first_line + "\nTotal,Summe\n");
    const CommandResult result = tool.dict({"import", "g.csv", "f.dic", "t.dic"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(tool.read("f.dic"), c.from);
  }
}

TEST(GlossaryTool, CheckNotesAPairOfLanguageNames) {
  // The header of a glossary imported with --no-header, as it was before
  // language names were known.
  DictToolRun tool;
  tool.file("g.csv", "English,Deutsch\nTotal,Summe\n");
  ASSERT_EQ(tool.dict({"import", "--no-header", "g.csv", "f.dic", "t.dic"}).status, 0);
  const CommandResult check = tool.dict({"check", "f.dic", "t.dic"});
  // A note does not change the status; what check reports as an error ends with 1.
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out,
            "f.dic:1: note: the keyword 'English' and its replacement 'Deutsch' are names of "
            "languages: a glossary's header taken as a term pair?\n");
}

TEST(GlossaryTool, AGlossaryWithoutATermPairWritesNothing) {
  DictToolRun tool;
  // An empty file, a header with nothing below it, and a byte order mark followed by blank lines
  // and a record of two empty terms.
  for (const std::string& glossary :
       {std::string(), std::string("source,target\n"), std::string("\xEF\xBB\xBF\n\n,\n")}) {
    SCOPED_TRACE(glossary);
    tool.file("g.csv", glossary);
    // Taken after g.csv is written, so the glossary belongs to both snapshots and a difference can
    // come from the import alone.
    const auto before = testing::snapshot_dir(tool.dir.root);
    const CommandResult result = tool.dict({"import", "g.csv", "f.dic", "t.dic"});
    EXPECT_EQ(result.status, 1);
    // The whole of standard error is compared, so the glossary that is nothing but a header gets
    // no header notice as well.
    EXPECT_EQ(result.err,
              "keyswap-dict: g.csv: error: holds no term pair\n"
              "keyswap-dict: g.csv: nothing written\n");
    EXPECT_EQ(testing::snapshot_dir(tool.dir.root), before);
  }
}

TEST(GlossaryTool, ImportAndExportAnswerHelpAndExportNamesTheColumns) {
  DictToolRun tool;
  for (const char* command : {"import", "export"}) {
    const CommandResult help = tool.dict({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Position 0 makes rfind match at the start alone: the usage line must come first.
    EXPECT_EQ(help.out.rfind(std::string("usage: keyswap-dict ") + command, 0), 0u) << help.out;
  }
  tool.file("f.dic", "total\r\n");
  tool.file("t.dic", "Summe\r\n");
  const CommandResult exported =
      tool.dict({"export", "--header=English,Deutsch, Schweiz", "f.dic", "t.dic", "g.csv"});
  // The value splits at its commas into three names where two are wanted, so the run is refused as
  // a bad argument.
  EXPECT_EQ(exported.status, 2);
  ASSERT_EQ(tool.dict({"export", "--header=English,Deutsch", "f.dic", "t.dic", "g.csv"}).status, 0);
  EXPECT_EQ(tool.read("g.csv"), "English,Deutsch\r\ntotal,Summe\r\n");
  // The named columns are taken as the header on the way back.
  const CommandResult imported = tool.dict({"import", "g.csv", "f2.dic", "t2.dic"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  // One line is left, so 'English,Deutsch' was recognised as the header without --header being
  // said.
  EXPECT_EQ(tool.read("f2.dic"), "total\r\n");
}

}  // namespace
}  // namespace keyswap
