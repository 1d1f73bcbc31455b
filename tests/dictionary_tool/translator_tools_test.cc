// The translators' formats end to end: the bundled example through TBX and
// back, the round trip of untranslated words through a PO file, coverage's
// gate, and the files of a real translation toolkit read both ways.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "dictionary_tool/tool_run.h"

namespace keyswap {
namespace {

using testing::CommandResult;
using testing::DictToolRun;

// Runs the dictionary tool's commands in chains, each step reading the files an earlier one left
// in the test's own DictToolRun, and compares the results with expected text. The first three
// tests stay within the tool, while the last hands files to installed programs and takes theirs
// back. The order of calls matters throughout: an import changes the dictionaries that later steps
// read. A setup step is asserted, so that a failure stops the test before missing files cause
// misleading ones.
const std::string EXAMPLES = EXAMPLES_DIR;

// Tests work on copies under fixed names because an import appends to the dictionaries it is
// given. The originals under EXAMPLES stay as the reference for later comparisons.
void copy_example_dictionaries(const DictToolRun& tool) {
  tool.file("english.dic", testing::read_file(EXAMPLES + "/english.dic"));
  tool.file("german.dic", testing::read_file(EXAMPLES + "/german.dic"));
}

// The pairs travel from the dictionaries to a.csv, e.dic and g.dic, then a.tbx, e2.dic and g2.dic,
// and at last b.csv. Comparing only the ends covers every conversion between them.
TEST(TranslatorTools, TheExampleGoesFromCsvThroughTbxBackToTheSameBytes) {
  DictToolRun tool;
  copy_example_dictionaries(tool);
  ASSERT_EQ(tool.dict({"export", "english.dic", "german.dic", "a.csv"}).status, 0);
  ASSERT_EQ(tool.dict({"import", "a.csv", "e.dic", "g.dic"}).status, 0);
  CommandResult tbx = tool.dict({"export", "--format=tbx", "e.dic", "g.dic", "a.tbx"});
  ASSERT_EQ(tbx.status, 0) << tbx.err;
  CommandResult back =
      tool.dict({"import", "--from-lang=en", "--to-lang=de", "a.tbx", "e2.dic", "g2.dic"});
  ASSERT_EQ(back.status, 0) << back.err;
  // An import can succeed and still report words it left out, as the PO test shows, so status 0
  // alone would not prove that all pairs arrived.
  EXPECT_EQ(back.err, "");
  ASSERT_EQ(tool.dict({"export", "e2.dic", "g2.dic", "b.csv"}).status, 0);
  EXPECT_EQ(tool.read("b.csv"), tool.read("a.csv"));
  // The comparison is with the first dictionaries, not with e.dic, so a loss on the CSV leg shows
  // here as well as one on the TBX leg.
  EXPECT_EQ(tool.read("e2.dic"), tool.read("english.dic"));
  EXPECT_EQ(tool.read("g2.dic"), tool.read("german.dic"));
}

TEST(TranslatorTools, UntranslatedWordsGoOutAsPoAndComeBackIntoTheDictionaries) {
  DictToolRun tool;
  copy_example_dictionaries(tool);
  const std::string sheet = EXAMPLES + "/macros.wsf";
  CommandResult gate =
      tool.dict({"coverage", "--tsv", "--fail-under=90", "english.dic", "german.dic", sheet});
  // The gate changes the exit status and adds a message on standard error, but the table still
  // goes to standard output. The same 70.0 % that fails a limit of 90 passes a limit of 70 below.
  EXPECT_EQ(gate.status, 1);
  EXPECT_NE(gate.out.find("word\tcount\n"), std::string::npos);  // printed as usual
  EXPECT_EQ(gate.err,
            "keyswap-dict: 70.0 % of the labels with anything to translate are changed, under the "
            "90.0 % asked for\n");
  EXPECT_EQ(tool.dict({"coverage", "--fail-under=70", "english.dic", "german.dic", sheet}).status,
            0);

  CommandResult extract = tool.dict(
      {"extract", "--format=po", "--output=words.pot", "english.dic", "german.dic", sheet});
  ASSERT_EQ(extract.status, 0) << extract.err;
  std::string po = tool.read("words.pot");
  // Each word once, its count and the label it stands in, in UTF-8.
  EXPECT_NE(po.find("#. 1 time\n#. " + sheet +
                    ", cell A2: 'Andr\xC3\xA9 Dupont\nmsgid \"andr\xC3\xA9\"\nmsgstr \"\"\n"),
            std::string::npos)
      << po;
  // Fills one empty entry of po in place. The blank includes the quotes and the empty msgstr, so a
  // longer word cannot match and a word can be filled only once; if nothing matches, replace
  // throws on npos. For example, fill("report", "Bericht") turns msgstr "" under msgid "report"
  // into msgstr "Bericht".
  const auto fill = [&po](const std::string& word, const std::string& text) {
    const std::string blank = "msgid \"" + word + "\"\nmsgstr \"\"";
    po.replace(po.find(blank), blank.size(), "msgid \"" + word + "\"\nmsgstr \"" + text + "\"");
  };
  fill("quarterly", "Quartals");
  fill("report", "Bericht");
  fill("andr\xC3\xA9", "Andr\xC3\xA9");
  // The flag has to stand above the msgid to belong to that entry. Dupont then gets a translation
  // too, which shows that the flag, not an empty msgstr, keeps it out.
  po.insert(po.find("msgid \"dupont\""), "#, fuzzy\n");
  fill("dupont", "Dupond");
  tool.file("words.po", po);
  CommandResult import = tool.dict({"import", "words.po", "english.dic", "german.dic"});
  ASSERT_EQ(import.status, 0) << import.err;
  // Every word is accounted for: 2 untranslated, 1 fuzzy and the 3 filled in and accepted, 6 in
  // all.
  EXPECT_EQ(import.err,
            "keyswap-dict: words.po: note: 2 words without a translation and 1 fuzzy one left "
            "out\nkeyswap-dict: words.po: 3 words added\n");
  // New keywords go after the existing lines, in an order that is not the order of the fill calls.
  // The two UTF-8 bytes of é become the single byte 0x82, and lines end in CR LF. Both
  // dictionaries must grow in the same order, as a keyword and its replacement are paired by line.
  EXPECT_EQ(tool.read("english.dic"),
            testing::read_file(EXAMPLES + "/english.dic") + "andr\x82\r\nquarterly\r\nreport\r\n");
  EXPECT_EQ(tool.read("german.dic"),
            testing::read_file(EXAMPLES + "/german.dic") + "Andr\x82\r\nQuartals\r\nBericht\r\n");
  // AndrÃ© keeps its letters, so only the report's label changes
  // more; Dupont is left.
  CommandResult after = tool.dict({"coverage", "--tsv", "english.dic", "german.dic", sheet});
  EXPECT_NE(after.out.find("total\t11\t8\t16\t3\tpartly done\n"), std::string::npos) << after.out;

  // A word translated otherwise than its keyword's replacement is held
  // back, both lines named, until --replace.
  std::string changed = po;
  // The 9 is the seven letters of Bericht plus its two quotes, so the whole msgstr value is
  // exchanged.
  changed.replace(changed.find("\"Bericht\""), 9, "\"Report\"");
  tool.file("changed.po", changed);
  CommandResult conflict = tool.dict({"import", "changed.po", "english.dic", "german.dic"});
  EXPECT_EQ(conflict.status, 1);
  EXPECT_NE(conflict.err.find("error: 'report' translated as 'Report' is a keyword already"),
            std::string::npos)
      << conflict.err;
  EXPECT_NE(conflict.err.find("english.dic:16: note: the keyword replaced by 'Bericht'"),
            std::string::npos)
      << conflict.err;
  // The refused import must leave the earlier replacement in the dictionary.
  EXPECT_NE(tool.read("german.dic").find("Bericht"), std::string::npos);
  EXPECT_EQ(tool.dict({"import", "--replace", "changed.po", "english.dic", "german.dic"}).status,
            0);
  EXPECT_NE(tool.read("german.dic").find("Report\r\n"), std::string::npos);
}

// Only one unit gets a target, and the import names two dictionaries that do not exist yet. The
// extract also reads a text file, marked by the leading "-" that is not part of its name.
TEST(TranslatorTools, AnXliffExtractFilledInMakesDictionariesThatWereNotThere) {
  DictToolRun tool;
  copy_example_dictionaries(tool);
  tool.file("notes.txt", "Total <here>\r\n");
  ASSERT_EQ(tool.dict({"extract", "--format=xliff", "--output=words.xlf", "english.dic",
                       "german.dic", EXAMPLES + "/macros.wsf", "-notes.txt"})
                .status,
            0);
  std::string xliff = tool.read("words.xlf");
  // A text file's context is its line, without the line end; markup in a
  // label stays text.
  EXPECT_NE(xliff.find("<note>notes.txt, line 1: Total &lt;here&gt;</note>"), std::string::npos)
      << xliff;
  const std::string source = "<source>quarterly</source>";
  // This must stop the test if the source is missing: npos plus the 26 characters of source would
  // wrap round to 25, and the target would land near the start of the file without an error.
  ASSERT_NE(xliff.find(source), std::string::npos) << xliff;
  xliff.insert(xliff.find(source) + source.size(),
               "<target state=\"translated\">Quartals</target>");
  tool.file("filled.xlf", xliff);
  const CommandResult import = tool.dict({"import", "filled.xlf", "new-en.dic", "new-de.dic"});
  ASSERT_EQ(import.status, 0) << import.err;
  // The whole file is compared, so units left without a target must add no line.
  EXPECT_EQ(tool.read("new-en.dic"), "quarterly\r\n");
  EXPECT_EQ(tool.read("new-de.dic"), "Quartals\r\n");
}

// Looks only in /usr/bin, not along PATH, because run starts programs from that same directory.
bool installed(const char* program) {
  const std::string path = std::string("/usr/bin/") + program;
  return ::access(path.c_str(), X_OK) == 0;
}

// Starts the program in the test's directory, so the arguments can be plain file names shared with
// tool.dict.
CommandResult run(const DictToolRun& tool, const std::string& program,
                  const std::vector<std::string>& args) {
  testing::CommandOptions options;
  options.directory = tool.dir.root;
  return testing::run_command("/usr/bin/" + program, args, options);
}

TEST(TranslatorTools, ATranslationToolkitReadsWhatWeWriteAndWeReadWhatItWrites) {
  for (const char* program :
       {"xliff2po", "pocount", "pofilter", "csv2po", "po2xliff", "csv2tbx", "msgfmt"}) {
    // The skip returns from the test at the first program not found. tbx2po is not in this list,
    // as only the last check needs it.
    if (!installed(program)) {
      GTEST_SKIP() << program
                   << " is not installed: apt-get install translate-toolkit gettext to test "
                      "keyswap-dict's files against them";
    }
  }
  DictToolRun tool;
  copy_example_dictionaries(tool);
  const std::string sheet = EXAMPLES + "/macros.wsf";
  ASSERT_EQ(
      tool.dict({"extract", "--format=po", "--output=w.pot", "english.dic", "german.dic", sheet})
          .status,
      0);
  ASSERT_EQ(
      tool.dict({"extract", "--format=xliff", "--output=w.xlf", "english.dic", "german.dic", sheet})
          .status,
      0);
  for (const auto& [program, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"msgfmt", {"-c", "-o", "/dev/null", "w.pot"}},
           {"pocount", {"w.pot"}},
           {"pofilter", {"w.pot", "filtered.po"}},
           {"xliff2po", {"w.xlf", "from-xliff.po"}}}) {
    const CommandResult result = run(tool, program, args);
    EXPECT_EQ(result.status, 0) << program << ": " << result.err;
    // The needle matches both "Error" and "error", for a program that reports a problem and still
    // ends with status 0.
    EXPECT_EQ(result.err.find("rror"), std::string::npos) << program << ": " << result.err;
  }
  EXPECT_NE(tool.read("from-xliff.po").find("msgid \"quarterly\""), std::string::npos);

  // The toolkit's files from one glossary give the pairs the glossary gives.
  tool.file("terms.csv",
            "source,target\nTotal,Summe\nsize,Gr\xC3\xB6\xC3\x9F"
            "e\n\"say \"\"x\"\"\",sag x\n");
  // The tool's own reading of the CSV is the reference for the other three formats. Its last row
  // has doubled quotes, so the source is say "x" and the quotes must survive each conversion.
  ASSERT_EQ(tool.dict({"import", "terms.csv", "csv-from.dic", "csv-to.dic"}).status, 0);
  ASSERT_EQ(run(tool, "csv2po", {"terms.csv", "terms.po"}).status, 0);
  // Needs terms.po from the step before, whereas the TBX is made straight from the CSV.
  ASSERT_EQ(run(tool, "po2xliff", {"terms.po", "terms.xlf"}).status, 0);
  ASSERT_EQ(run(tool, "csv2tbx", {"terms.csv", "terms.tbx"}).status, 0);
  for (const std::string name : {"terms.po", "terms.xlf", "terms.tbx"}) {
    // Each format gets its own pair of new dictionaries, so no import meets keywords from another.
    const CommandResult import = tool.dict({"import", name, name + ".from", name + ".to"});
    ASSERT_EQ(import.status, 0) << name << ": " << import.err;
    EXPECT_EQ(tool.read(name + ".from"), tool.read("csv-from.dic")) << name;
    EXPECT_EQ(tool.read(name + ".to"), tool.read("csv-to.dic")) << name;
  }
  // And a TBX we write is one the toolkit reads.
  ASSERT_EQ(tool.dict({"export", "--format=tbx", "english.dic", "german.dic", "ex.tbx"}).status, 0);
  if (installed("tbx2po")) {
    const CommandResult tbx = run(tool, "tbx2po", {"ex.tbx", "ex.po"});
    EXPECT_EQ(tbx.status, 0) << tbx.err;
    EXPECT_NE(tool.read("ex.po").find("msgid \"{copy\"\nmsgstr \"{kopieren\""), std::string::npos);
  }
}

}  // namespace
}  // namespace keyswap
