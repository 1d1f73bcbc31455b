// The translators' formats as the library reads them: TBX in both its
// forms, hostile XML, PO and XLIFF files filled in, translated words
// merged into a dictionary pair, and coverage's gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary_tool/coverage_gate.h"
#include "dictionary_tool/po_file.h"
#include "dictionary_tool/tbx_glossary.h"
#include "dictionary_tool/translation_import.h"
#include "dictionary_tool/xliff_file.h"

namespace keyswap {
namespace {

// Keeps the order of the glossary and drops everything but the two terms, so that a whole result
// can be compared at once.
std::vector<std::pair<std::string, std::string>> pairs_of(const TbxGlossary& glossary) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const TermPair& pair : glossary.pairs) pairs.emplace_back(pair.from, pair.to);
  return pairs;
}

// Each entry sets up one choice. Entry 1 has a deprecated term first, then one in the nested ntig
// form, then a plain one. Entry 2 has a language nobody asks for and a preferred term in second
// place. Entry 3 is not to be translated and has no German at all. Entry 4 has only a forbidden
// term, so it can give no pair.
const char* const TBX_2008 = R"(<?xml version="1.0" encoding="UTF-8"?>
<martif type="TBX-Basic" xml:lang="en"><text><body>
<termEntry id="1">
  <langSet xml:lang="en-GB"><tig><term>Total</term></tig></langSet>
  <langSet xml:lang="de"><tig><term>Gesamt</term>
    <termNote type="administrativeStatus">deprecatedTerm-admn-sts</termNote></tig>
    <ntig><termGrp><term>Summe</term></termGrp></ntig>
    <tig><term>Endsumme</term></tig></langSet>
</termEntry>
<termEntry id="2">
  <langSet xml:lang="en"><tig><term>Size</term></tig></langSet>
  <langSet xml:lang="fr"><tig><term>Taille</term></tig></langSet>
  <langSet xml:lang="de"><tig><term>Ausma&#223;</term></tig>
    <tig><term>Gr&#246;&#223;e</term>
    <termNote type="administrativeStatus">preferredTerm-admn-sts</termNote></tig></langSet>
</termEntry>
<termEntry id="3"><descrip type="translate">no</descrip>
  <langSet xml:lang="en"><tig><term>ACME</term></tig></langSet>
</termEntry>
<termEntry id="4">
  <langSet xml:lang="en"><tig><term>Quit</term></tig></langSet>
  <langSet xml:lang="de"><tig><term>Ende</term>
    <termNote type="administrativeStatus">forbidden</termNote></tig></langSet>
</termEntry>
</body></text></martif>
)";

// The newer element names, with two details that matter below: the first entry lists de before en,
// and the second has a German term equal to the English one, followed by another that differs.
const char* const TBX_2019 = R"(<?xml version="1.0"?>
<tbx type="TBX-Core" style="dca" xml:lang="en" xmlns="urn:iso:std:iso:30042:ed-2">
<text><body>
<conceptEntry id="c1">
  <langSec xml:lang="de"><termSec><term>Summe</term></termSec></langSec>
  <langSec xml:lang="en"><termSec><term>Total</term></termSec></langSec>
</conceptEntry>
<conceptEntry id="c2">
  <langSec xml:lang="en"><termSec><term>Name</term></termSec></langSec>
  <langSec xml:lang="de"><termSec><term>Name</term></termSec>
    <termSec><term>Bezeichnung</term></termSec></langSec>
</conceptEntry>
</body></text></tbx>
)";

TEST(TbxGlossary, ReadsBothFormsWithTheirStatusesAndLanguages) {
  const TbxGlossary old_form = read_tbx(std::string_view(TBX_2008), TbxLanguages{"en", "de"});
  ASSERT_EQ(old_form.fault.reason, "");
  // Deprecated and forbidden terms are never taken; the preferred one wins
  // over the first; a term not to be translated keeps itself; "en" takes
  // "en-GB".
  EXPECT_EQ(pairs_of(old_form),
            (std::vector<std::pair<std::string, std::string>>{{"Total", "Summe"},
                                                              {"Size",
                                                               "Gr\xC3\xB6\xC3\x9F"
                                                               "e"},
                                                              {"ACME", "ACME"}}));
  // Joined into one string, so the checks below do not depend on how many notes there are or in
  // which order.
  std::string notes;
  for (const PlacedMessage& note : old_form.notes) {
    notes += std::to_string(note.place.line) + ": " + note.text + "\n";
  }
  EXPECT_NE(notes.find("'Gesamt' is marked forbidden or deprecated"), std::string::npos) << notes;
  EXPECT_NE(notes.find("'Summe' is taken (the first)"), std::string::npos) << notes;
  EXPECT_NE(notes.find("is taken (the preferred one)"), std::string::npos) << notes;
  EXPECT_NE(notes.find("'Quit' has no term in 'de'"), std::string::npos) << notes;
  EXPECT_FALSE(old_form.languages_chosen);

  // Without languages asked for, the first two found are taken: here the
  // entry lists de first, so de becomes the from language.
  const TbxGlossary new_form = read_tbx(std::string_view(TBX_2019), TbxLanguages{});
  ASSERT_EQ(new_form.fault.reason, "");
  EXPECT_TRUE(new_form.languages_chosen);
  EXPECT_EQ(new_form.languages.from, "de");
  EXPECT_EQ(new_form.languages.to, "en");
  // Asking for en and de turns the direction round although the entry lists de first. Name keeps
  // Name, the first German term, even though a later one differs from the source.
  const TbxGlossary asked = read_tbx(std::string_view(TBX_2019), TbxLanguages{"en", "de"});
  EXPECT_EQ(pairs_of(asked), (std::vector<std::pair<std::string, std::string>>{{"Total", "Summe"},
                                                                               {"Name", "Name"}}));
}

TEST(TbxGlossary, RefusesWhatIsNoGlossaryWithItsPlace) {
  struct Case {
    std::string xml;
    std::string reason;
    std::size_t line;
  };
  const std::vector<Case> cases = {
      {"<martif>\n<text><body><termEntry>\n</martif>", "mismatched tag", 3},
      {"<?xml version=\"1.0\"?>\n<xliff version=\"1.2\"/>", "no TBX glossary", 2},
      {"<martif><text><body><termEntry><langSet xml:lang=\"en\"><tig><term>a</term></tig>"
       "</langSet></termEntry></body></text></martif>",
       "holds 1 language(s)", 1},
      // A term group that an entry opens and closes inside.
      {"<martif><tig><termEntry></termEntry><term>x</term></tig></martif>", "holds 0 language(s)",
       1},
  };
  for (const Case& c : cases) {
    const TbxGlossary read = read_tbx(std::string_view(c.xml), TbxLanguages{});
    EXPECT_NE(read.fault.reason.find(c.reason), std::string::npos) << c.xml << read.fault.reason;
    if (c.line > 1) {
      EXPECT_EQ(read.fault.place.line, c.line) << c.xml;
    }
  }
}

TEST(XmlStream, RefusesHostileDocumentsInBoundedMemory) {
  std::string building =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE martif [\n<!ENTITY lol \"lol\">\n"
      "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  // Each level names the one below ten times, so lol9 would expand to 100 million copies of lol,
  // about 300 million bytes from a document of a few lines.
  for (int level = 3; level <= 9; ++level) {
    building += "<!ENTITY lol" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) building += "&lol" + std::to_string(level - 1) + ";";
    building += "\">\n";
  }
  const std::string laughs = building + "]>\n<martif>&lol9;</martif>\n";
  const std::string external =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE martif [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
      "<martif>&x;</martif>";
  const std::string parameter =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE martif [<!ENTITY % p SYSTEM \"http://x/y.dtd\"> %p;]>\n"
      "<martif/>";
  for (const std::string* xml : {&laughs, &external, &parameter}) {
    const XmlFault fault = read_xml(*xml, XmlHandlers{});
    EXPECT_NE(fault.reason.find("declares an entity"), std::string::npos) << fault.reason;
    EXPECT_EQ(fault.place.line, xml == &laughs ? 3U : 2U);
  }
  // Nesting of tens of megabytes ends at the depth limit, read in blocks.
  std::string deep;
  for (int i = 0; i < 4'000'000; ++i) deep += "<a>";
  const XmlFault nested = read_xml(deep, XmlHandlers{});
  EXPECT_NE(nested.reason.find("nest deeper than 256"), std::string::npos) << nested.reason;
  // Each tag takes three columns, counted from 1. The 256 allowed ones fill columns 1 to 768, so
  // the one that goes too deep starts at 769.
  EXPECT_EQ(nested.place.column, 256 * 3 + 1);
}

TEST(TranslationFiles, PoAndXliffGiveTheirUnitsWithFuzzyOnesMarked) {
  const TranslationFile po = read_po(
      "# comment\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
      "#. 3 times\nmsgid \"total\"\nmsgstr \"Sum\"\n\"me\"\n\n"
      "#, fuzzy, c-format\nmsgid \"size\"\nmsgstr \"Gr\xC3\xB6\xC3\x9F"
      "e\"\n\n"
      "msgctxt \"k\"\nmsgid \"say \\\"x\\\"\"\nmsgstr \"sag \\\\ \\\"x\\\"\"\n"
      "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n"
      "msgid \"open\"\nmsgstr \"\"\n"
      "#~ msgid \"old\"\n#~ msgstr \"alt\"\n");
  ASSERT_EQ(po.fault, "");
  // Seven entries leave five units: the header with its empty msgid and the obsolete entry marked
  // #~ give none.
  ASSERT_EQ(po.units.size(), 5U);
  // The string goes on over two lines, "Sum" and "me", and the pieces are joined with nothing
  // between them.
  EXPECT_EQ(po.units[0].target, "Summe");
  EXPECT_EQ(po.units[0].place.line, 7U);
  // The mark is found among several flags on the same line, here before c-format.
  EXPECT_TRUE(po.units[1].fuzzy);
  EXPECT_EQ(po.units[2].source, "say \"x\"");
  EXPECT_EQ(po.units[2].target, "sag \\ \"x\"");
  // Of the plural forms only the first, msgstr[0], is taken, as a unit has a single target.
  EXPECT_EQ(po.units[3].target, "Datei");
  // An untranslated entry still becomes a unit, with an empty target. The merge counts such units
  // as empty instead of adding them.
  EXPECT_EQ(po.units[4].target, "");
  EXPECT_EQ(read_po("msgid \"a\nmsgstr \"\"\n").fault, "a string without its closing quote");

  const TranslationFile xliff = read_xliff(std::string_view(
      "<xliff version=\"1.2\"><file><body>"
      "<trans-unit id=\"h\" restype=\"x-gettext-domain-header\"><source>H</source>"
      "<target>H</target></trans-unit>"
      "<trans-unit id=\"1\"><source>total</source><target state=\"translated\">Summe</target>"
      "</trans-unit>"
      "<trans-unit id=\"2\" approved=\"no\"><source>size</source>"
      "<target state=\"needs-translation\">Gr</target></trans-unit>"
      "<trans-unit id=\"3\" translate=\"no\"><source>ACME</source></trans-unit>"
      "<trans-unit id=\"4\"><source>open</source></trans-unit>"
      "</body></file></xliff>"));
  ASSERT_EQ(xliff.fault, "");
  // The unit marked as a gettext header is dropped, which matches the way the PO reader treats its
  // header entry.
  ASSERT_EQ(xliff.units.size(), 4U);
  EXPECT_EQ(xliff.units[0].target, "Summe");
  EXPECT_TRUE(xliff.units[1].fuzzy);
  // The unit has no target element, but translate="no" makes its source stand as its own
  // translation. The unit after it lacks that mark and stays empty.
  EXPECT_EQ(xliff.units[2].target, "ACME");
  EXPECT_EQ(xliff.units[3].target, "");
}

TEST(MergeTranslations, AppendsNewWordsAndHoldsConflictsUnlessReplacing) {
  const DictionaryLines from{{"Total", "copy", "name"}};
  // The missing line pairs with name, so that keyword counts as having an empty replacement.
  const DictionaryLines to{{"Summe", "kopieren"}};  // one line short
  // The last field is the unit's line and column in its translation file. The lines differ from
  // the dictionaries' own line numbers, so the checks below can tell which of the two a result
  // reports.
  const std::vector<TranslationUnit> units = {
      {"size",
       "Gr\xC3\xB6\xC3\x9F"
       "e",
       false,
       {5, 1}},
      {"total", "Summe", false, {6, 1}},  // known, whatever its case
      {"name", "Name", false, {7, 1}},    // the keyword has an empty replacement
      {"copy", "kopiere", false, {8, 1}},
      {"open", "", false, {9, 1}},
      {"quit", "Ende", true, {10, 1}},
      {"euro", "\xE2\x82\xAC", false, {11, 1}},
  };
  // Without options nothing is replaced and words must fit code page 850. The seven units split
  // into one added, one known, one empty, one fuzzy, two conflicts and one fault.
  MergedWords merged = merge_translations(from, to, units, FormatOptions{});
  EXPECT_EQ(merged.added, 1U);
  EXPECT_EQ(merged.known, 1U);
  EXPECT_EQ(merged.empty, 1U);
  EXPECT_EQ(merged.fuzzy, 1U);
  ASSERT_EQ(merged.conflicts.size(), 2U);
  // Conflicts follow the order of the units, so name comes before copy. The line is that of the
  // keyword in the dictionary, 3, and not 7, the unit's place in its file.
  EXPECT_EQ(merged.conflicts[0].line, 3U);
  // This is the replacement the dictionary already has, not the kopiere that the unit offers.
  EXPECT_EQ(merged.conflicts[1].replacement, "kopieren");
  ASSERT_EQ(merged.faults.size(), 1U);  // no euro sign in code page 850
  EXPECT_EQ(merged.faults[0].place.line, 11U);

  FormatOptions replacing;
  replacing.replace = true;
  // With no code page to fit, the euro sign is taken as its UTF-8 bytes and is no longer a fault.
  replacing.page = CodePage::none;
  merged = merge_translations(from, to, units, replacing);
  // The two former conflicts, name and copy. Replacing does not let in the fuzzy quit or the empty
  // open, as the lines below show.
  EXPECT_EQ(merged.replaced, 2U);
  // Replaced keywords keep their lines and new ones go to the end in unit order. Both lists come
  // out with five lines, the short one filled up, because a keyword and its replacement are paired
  // by line number.
  EXPECT_EQ(merged.from.lines, (std::vector<std::string>{"Total", "copy", "name", "size", "euro"}));
  EXPECT_EQ(merged.to.lines, (std::vector<std::string>{"Summe", "kopiere", "Name",
                                                       "Gr\xC3\xB6\xC3\x9F"
                                                       "e",
                                                       "\xE2\x82\xAC"}));
}

TEST(CoverageGate, ComparesLabelsChangedWithThoseWithAnythingToTranslate) {
  EXPECT_EQ(percentage_named("80"), 80.0);
  EXPECT_EQ(percentage_named("99.5%"), 99.5);
  EXPECT_EQ(percentage_named("99,5"), 99.5);
  // Refused are values outside 0 to 100, a space before the percent sign, a second decimal mark of
  // either kind, and a mark without digits.
  for (const char* bad : {"", "-1", "101", "x", "80 %", "9,5,5", "9.5,5", ","}) {
    EXPECT_FALSE(percentage_named(bad)) << bad;
  }
  // The labels left are counted on their own and are not the difference of the other two: 8 less 7
  // is 1, yet 2 are left, since a changed label can still hold an untranslated word.
  FileCoverage a;
  a.changed = 7;
  a.to_translate = 8;
  a.left = 2;
  FileCoverage b;  // nothing to translate
  // The counts are summed before dividing, 7 of 8, so a file with nothing to translate has no
  // weight. An average of the two files would give 93.75.
  EXPECT_DOUBLE_EQ(changed_percent({a, b}), 87.5);
  // With nothing to translate the division would be 0 by 0; the result is defined as 100, so such
  // a file does not fail a gate.
  EXPECT_DOUBLE_EQ(changed_percent({b}), 100.0);
  // Reaching the limit exactly passes, and an empty string means that the gate holds.
  EXPECT_EQ(gate_failure(CoverageGate{87.5, false}, {a}), "");
  EXPECT_NE(gate_failure(CoverageGate{90, false}, {a}).find("87.5 %"), std::string::npos);
  // Without a percentage only the second condition applies, and it fails on any label left,
  // however high the share changed.
  EXPECT_EQ(gate_failure(CoverageGate{std::nullopt, true}, {a}),
            "2 labels hold an untranslated word");
  EXPECT_EQ(gate_failure(CoverageGate{std::nullopt, true}, {b}), "");
}

}  // namespace
}  // namespace keyswap
