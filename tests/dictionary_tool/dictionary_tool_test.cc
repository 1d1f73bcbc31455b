// Runs the built keyswap-dict and checks what it prints and exits with, and
// that its coverage counts agree with what the built keyswap does to the
// same files: labels changed and replacements made, on the bundled example
// and on generated worksheets and text files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary_tool/tool_run.h"
#include "dictionary_tool/word_letters.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"
#include "worksheet/charset.h"
#include "worksheet/run_in_child.h"

namespace keyswap {
namespace {

using testing::CommandResult;

// Gives both programs the same files in one temporary directory and brings their results into one
// shape. In the agreement tests the to dictionary consists of markers: compare_texts counts them
// in what keyswap wrote, reported reads the counts keyswap-dict printed, and both fill a
// Translated for comparison. word_rows likewise counts the words keyswap left, to hold against the
// tool's own word table. The other tests pin down exact output and exit statuses. A test must
// write its files into the ToolRun before it runs a command, since the commands are given names
// relative to that directory.
struct ToolRun {
  testing::TempDir dir;

  std::string path(const std::string& name) const { return dir.path(name); }
  void file(const std::string& name, const std::string& bytes) const {
    testing::write_file(path(name), bytes);
  }
  // Works on a copy, so a test can cut, rename or translate the example without touching the
  // bundled one.
  void example(const std::string& name) const {
    file(name, testing::read_file(std::string(EXAMPLES_DIR) + "/" + name));
  }
  // The command starts in the temporary directory, which is why the expected messages can hold
  // bare names such as "cut.wsf". The output is asked for in UTF-8, on which the arrows and
  // accented letters in the expected previews depend.
  CommandResult dict(const std::vector<std::string>& args) const {
    testing::CommandOptions options;
    options.directory = dir.root;
    testing::read_as_utf8(options);
    return testing::run_command(KEYSWAP_DICT_TOOL, args, options);
  }
  // keyswap finds its catalogue beside itself through PATH.
  CommandResult keyswap(const std::vector<std::string>& args) const {
    testing::CommandOptions options;
    options.directory = dir.root;
    options.environment["PATH"] = KEYSWAP_BIN_DIR;
    return testing::run_command(KEYSWAP_BINARY, args, options);
  }
};

// The bodies of a worksheet's records of type `label_type`, in order.
std::vector<std::string> label_bodies(const std::string& sheet, std::uint16_t label_type) {
  std::vector<std::string> labels;
  // A record is a 4-byte header, type and then body length, both low byte first, followed by the
  // body. The loop runs only while a whole header is left, so the header bytes can be read without
  // a further check.
  for (std::size_t at = 0; at + 4 <= sheet.size();) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sheet[at + i]); };
    const std::uint16_t type = static_cast<std::uint16_t>(byte(0) | (byte(1) << 8));
    const std::size_t length = byte(2) | (byte(3) << 8);
    // substr stops at the end of the sheet, so a body that is cut short yields what is there
    // instead of reading past the end.
    if (type == label_type) labels.push_back(sheet.substr(at + 4, length));
    at += 4 + length;
    // Type 1 is the end record: bytes after it are not looked at, even if they resemble labels.
    if (type == 1) break;
  }
  return labels;
}

// The search goes on one byte after each find, so overlapping finds would count separately.
// Markers cannot overlap, as each begins with '<' and holds no second one.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// The marker that stands for to-line `line`: no letters or digits, so the
// words of a marked translation are exactly the words no keyword covered
// (a replacement always covers whole words).
std::string marker(std::size_t line) {
  std::string text(1, '<');
  text.append(line, '#');
  text += '>';
  return text;
}

// A to dictionary whose line n is the marker <n>, so that a translation's
// output shows how often each line's keyword was replaced.
std::string marker_dictionary(std::size_t lines) {
  std::string to;
  for (std::size_t line = 1; line <= lines; ++line) to += marker(line) + "\n";
  return to;
}

// What keyswap's translation did: labels changed, and per to-line the
// replacements made (counted by their markers).
struct Translated {
  // Texts looked at, changed or not; for a text file these are its lines.
  std::size_t labels = 0;
  // Texts whose bytes differ after translation. A keyword replaced by itself adds to the
  // replacements but not to this.
  std::size_t changed = 0;
  std::map<std::size_t, std::size_t> replaced;  // line -> count
  std::size_t replacements = 0;
};

// Pairs the texts by position, which holds because a translation neither adds nor drops any. With
// `lines` at 0 no marker is looked for and only the changed texts are counted, which suits output
// made with a real dictionary.
Translated compare_texts(const std::vector<std::string>& before,
                         const std::vector<std::string>& after, std::size_t lines) {
  Translated result;
  EXPECT_EQ(before.size(), after.size());
  result.labels = before.size();
  // A difference in size is reported by the check above but does not end the function, so the loop
  // has to stop at the shorter list.
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i]) ++result.changed;
    for (std::size_t line = 1; line <= lines; ++line) {
      const std::size_t count = occurrences(after[i], marker(line));
      // Lines without a replacement get no entry. The maps are compared whole later, and an entry
      // of 0 on one side would count as a difference.
      if (count == 0) continue;
      result.replaced[line] += count;
      result.replacements += count;
    }
  }
  return result;
}

// The coverage report of one file, as keyswap-dict --tsv gives it.
Translated reported(const std::string& out, const std::string& name) {
  // The file's row supplies the three totals, while the keyword table covers the whole run. So
  // `replaced` belongs to `name` alone only if the run was given a single file. A name that
  // matches no row leaves the totals at 0 and still fills `replaced`.
  Translated result;
  for (const auto& row : testing::tsv_table(out, "file\tlabels\tchanged\treplacements")) {
    if (row.size() < 4 || row[0] != name) continue;
    result.labels = std::stoul(row[1]);
    result.changed = std::stoul(row[2]);
    result.replacements = std::stoul(row[3]);
  }
  for (const auto& row : testing::tsv_table(out, "line\tkeyword\treplaced")) {
    if (row.size() == 3) result.replaced[std::stoul(row[0])] = std::stoul(row[2]);
  }
  return result;
}

// Four separate checks that do not stop at the first failure, so a mismatch shows whether the
// totals, the single keywords or both are off.
void expect_same(const Translated& tool, const Translated& keyswap) {
  EXPECT_EQ(tool.labels, keyswap.labels);
  EXPECT_EQ(tool.changed, keyswap.changed);
  EXPECT_EQ(tool.replacements, keyswap.replacements);
  EXPECT_EQ(tool.replaced, keyswap.replaced);
}

// Keeps the line feed with its line, so a lost or altered line end shows up as a changed line.
// "a\nb" gives "a\n" and "b"; an empty text gives no lines, and a final line feed does not open an
// empty last one.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
    lines.push_back(text.substr(start, lf + 1 - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Without findings the normal form prints nothing at all, but -q still prints its count, 0, so a
// script reading it gets a number either way.
TEST(DictionaryTool, CheckIsSilentOnTheBundledDictionaries) {
  ToolRun tool;
  tool.example("english.dic");
  tool.example("german.dic");
  CommandResult checked = tool.dict({"check", "english.dic", "german.dic"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out + checked.err, "");
  CommandResult quiet = tool.dict({"check", "-q", "--charset=850", "english.dic", "german.dic"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "0\n");
}

TEST(DictionaryTool, CheckReportsInCompilerFormAndExitsWithOne) {
  ToolRun tool;
  tool.file("from.dic", "if\nthen\nIF\n");
  tool.file("to.dic", "wenn\ndann \n");
  CommandResult checked = tool.dict({"check", "from.dic", "to.dic"});
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err, "");
  EXPECT_EQ(checked.out,
            "from.dic:3: error: 3 lines in the from dictionary, 2 in the to dictionary: the "
            "keywords from this line on have no replacement and are left as they stand; if a line "
            "is missing or extra higher up, every pair after it is shifted by one\n"
            "from.dic:3: warning: keyword 'if' is the same as on line 1 (ASCII case aside), which "
            "always wins: this line is never used\n"
            "to.dic:2: warning: replacement 'dann ' ends with a blank, which is part of it: the "
            "blank is inserted with it\n");
  CommandResult quiet = tool.dict({"check", "-q", "from.dic", "to.dic"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, "3\n");
  // A note alone leaves the status at 0.
  tool.file("to.dic", "Summe\nwenn\nSumme\n");
  tool.file("from.dic", "sum\nif\ntotal\n");
  CommandResult noted = tool.dict({"check", "from.dic", "to.dic"});
  EXPECT_EQ(noted.status, 0);
  EXPECT_EQ(noted.out,
            "from.dic:3: note: 'Summe' is also the replacement of line 1: a translation back "
            "cannot tell them apart\n");
}

TEST(DictionaryTool, CoverageOfTheBundledExample) {
  ToolRun tool;
  for (const char* name : {"english.dic", "german.dic", "macros.wsf"}) tool.example(name);
  CommandResult report = tool.dict({"coverage", "english.dic", "german.dic", "macros.wsf"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.err, "");
  // The first table ends at the first blank line. Comparing it whole also fixes the column widths.
  EXPECT_EQ(report.out.substr(0, report.out.find("\n\n") + 2),
            "Labels seen and changed, per file (lines for text files)\n"
            "  file        labels  changed  replacements  left  state\n"
            "  macros.wsf      11        7            13     4  partly done\n"
            "  total           11        7            13     4  partly done\n\n");
  EXPECT_NE(report.out.find("Keywords never used\n  line  keyword\n     9  {menubranch\n\n"),
            std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("  quarterly      1\n"), std::string::npos) << report.out;

  // keyswap's own translation of the same worksheet, once with the real
  // replacements (labels changed) and once with markers (replacements).
  ASSERT_EQ(tool.keyswap({"macros.wsf", "de.wsf", "english.dic", "german.dic"}).status, 0);
  // The example is a version-4 worksheet, so its labels carry that version's record type; with the
  // other type the list would be empty and the counts below 0.
  const std::vector<std::string> before =
      label_bodies(testing::read_file(tool.path("macros.wsf")), testing::LABEL_V4);
  // The German replacements contain no markers, so 0 lines are searched and just the changed
  // labels are counted.
  Translated keyswap = compare_texts(
      before, label_bodies(testing::read_file(tool.path("de.wsf")), testing::LABEL_V4), 0);
  EXPECT_EQ(keyswap.changed, 7u);

  // Thirteen markers, one for each line of the dictionary, so that no keyword is left without a
  // replacement and each replacement can be traced to its line.
  tool.file("markers.dic", marker_dictionary(13));
  ASSERT_EQ(tool.keyswap({"macros.wsf", "marked.wsf", "english.dic", "markers.dic"}).status, 0);
  Translated marked = compare_texts(
      before, label_bodies(testing::read_file(tool.path("marked.wsf")), testing::LABEL_V4), 13);
  CommandResult tsv = tool.dict({"coverage", "--tsv", "english.dic", "markers.dic", "macros.wsf"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  Translated tool_marked = reported(tsv.out, "macros.wsf");
  // The tool is run again with the markers because the changed count depends on the replacements.
  // With german.dic, Name becomes Name and its label stays the same: 7 changed. With markers that
  // label changes too: 8. The 13 replacements are the same in both runs.
  EXPECT_EQ(tool_marked.replacements, 13u);
  // Every label with a marker changed, also 'Name, which german.dic
  // replaces by itself.
  EXPECT_EQ(marked.changed, 8u);
  expect_same(tool_marked, marked);
}

// Label texts made of keywords, near misses and other words, with the
// separators of macro texts.
std::string random_text(std::mt19937& random, std::size_t words) {
  static const std::vector<std::string> vocabulary = {
      "if", "IF",    "If",    "iffy",  "elif",  "then", "go to", "go",
      "to", "{copy", "copy",  "total", "TOTAL", "sub",  "A1",    "report",
      "x1", "end",   "endif", "{let",  "Go",    "name", "names", "{goto}"};
  // The blank is listed twice to make it more frequent. The empty separator glues two words
  // together, so "if" and "then" can become "ifthen", in which neither keyword may be replaced.
  static const std::vector<std::string> separators = {" ", " ", " ", "{", "}", ",", "~", "", "'"};
  std::string text;
  for (std::size_t i = 0; i < words; ++i) {
    text += vocabulary[random() % vocabulary.size()];
    text += separators[random() % separators.size()];
  }
  return text;
}

// The keywords of the generated tests: two-word keywords, a duplicate (line
// 8, never used), and a last keyword without a replacement line.
const std::string GENERATED_FROM = "if\nthen\ngo to\ngo\n{copy\ntotal\nend\nTotal\n{goto}\nname\n";
constexpr std::size_t GENERATED_TO_LINES = 9;

TEST(DictionaryTool, CoverageAgreesWithKeyswapOnGeneratedWorksheets) {
  // Version 4 and version 16 use different label record types, and both have to be recognised.
  for (const std::uint16_t version : {testing::VERSION_4, testing::VERSION_16}) {
    const std::uint16_t label_type =
        version == testing::VERSION_4 ? testing::LABEL_V4 : testing::LABEL_V16;
    SCOPED_TRACE(version);
    ToolRun tool;
    tool.file("from.dic", GENERATED_FROM);
    tool.file("to.dic", marker_dictionary(GENERATED_TO_LINES));
    // A fixed seed for each version, so a failure comes back on the next run with the same
    // worksheets.
    std::mt19937 random(version);
    std::vector<std::string> names;
    for (int sheet = 0; sheet < 3; ++sheet) {
      std::string bytes = testing::version_record(version);
      for (int record = 0; record < 400; ++record) {
        // About a quarter of the records are not labels. Both programs must step over them without
        // counting them, and their odd length of 13 bytes keeps the labels from falling at regular
        // offsets.
        if (random() % 4 == 0) {
          bytes += testing::record_bytes(14, std::string(13, '\x07'));
        } else {
          // The word count can be 0, so empty labels occur and are counted as labels too.
          bytes += testing::label_record(label_type, random_text(random, random() % 12));
        }
      }
      bytes += testing::end_record();
      names.push_back("sheet" + std::to_string(sheet) + ".wsf");
      tool.file(names.back(), bytes);
    }
    // The three worksheets go into a single coverage run, so the per-file rows and the table
    // summed over all files can be checked from one report.
    std::vector<std::string> args = {"coverage", "--tsv", "from.dic", "to.dic"};
    args.insert(args.end(), names.begin(), names.end());
    CommandResult tsv = tool.dict(args);
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    Translated all;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      // keyswap translates one worksheet at a time and out.wsf is written anew for each, so it has
      // to be read before the next round.
      ASSERT_EQ(tool.keyswap({name, "out.wsf", "from.dic", "to.dic"}).status, 0);
      Translated keyswap = compare_texts(
          label_bodies(testing::read_file(tool.path(name)), label_type),
          label_bodies(testing::read_file(tool.path("out.wsf")), label_type), GENERATED_TO_LINES);
      Translated tool_counts = reported(tsv.out, name);
      // Makes sure the test has something to compare: two programs that both did nothing would
      // agree as well.
      EXPECT_GT(keyswap.changed, 100u);
      EXPECT_EQ(tool_counts.labels, keyswap.labels);
      EXPECT_EQ(tool_counts.changed, keyswap.changed);
      EXPECT_EQ(tool_counts.replacements, keyswap.replacements);
      // Adds up the counts per keyword, because the report gives them for the three files
      // together.
      for (const auto& [line, count] : keyswap.replaced) all.replaced[line] += count;
    }
    // The per-keyword table counts over every file.
    EXPECT_EQ(reported(tsv.out, "").replaced, all.replaced);
    const auto unused = testing::tsv_table(tsv.out, "line\tkeyword");
    ASSERT_EQ(unused.size(), 2u);
    // Shown as the dictionary writes it, though it matches as "total".
    EXPECT_EQ(unused[0], (std::vector<std::string>{"8", "Total"}));
    EXPECT_EQ(unused[1], (std::vector<std::string>{"10", "name"}));
  }
}

// The text-file counterpart of the worksheet test: the units are lines instead of labels, and the
// leading dash makes both programs read the file as text.
TEST(DictionaryTool, CoverageAgreesWithKeyswapOnATextFile) {
  ToolRun tool;
  tool.file("from.dic", GENERATED_FROM);
  tool.file("to.dic", marker_dictionary(GENERATED_TO_LINES));
  std::mt19937 random(7);
  std::string text;
  for (int line = 0; line < 500; ++line) text += random_text(random, random() % 15) + "\r\n";
  text += "if then";  // a last line without a line end
  tool.file("macros.txt", text);
  CommandResult tsv = tool.dict({"coverage", "--tsv", "from.dic", "to.dic", "-macros.txt"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  ASSERT_EQ(tool.keyswap({"-macros.txt", "out.txt", "from.dic", "to.dic"}).status, 0);
  Translated keyswap = compare_texts(
      lines_of(text), lines_of(testing::read_file(tool.path("out.txt"))), GENERATED_TO_LINES);
  // The 500 generated lines and the unfinished "if then", which must count as a line although no
  // line feed follows.
  EXPECT_EQ(keyswap.labels, 501u);
  expect_same(reported(tsv.out, "-macros.txt"), keyswap);
}

// Whether text[at, end) is a number or a cell reference ("7", "b12",
// and "B" of "$B$7").
bool number_or_cell(const std::string& text, std::size_t at, std::size_t end) {
  // Up to three letters and then digits form a cell reference, and the whole word has to match:
  // "A1" is left out of the word counts, while "ABCD1" is a word.
  static const std::regex REFERENCE("[0-9]+|[A-Za-z]{1,3}[0-9]+");
  static const std::regex COLUMN("[A-Za-z]{1,3}");
  const std::string word = text.substr(at, end - at);
  if (std::regex_match(word, REFERENCE)) return true;
  // In "$B$7" the B ends at index 2, where a '$' stands with the digit 7 after it, so B is a
  // column and not a word. The length is checked first, so the character after the '$' exists when
  // it is read. The 7 is a word of its own and matches as a number.
  return std::regex_match(word, COLUMN) && end + 1 < text.size() && text[end] == '$' &&
         std::isdigit(static_cast<unsigned char>(text[end + 1])) != 0;
}

// The words of `text` as coverage counts them, most frequent first: runs
// of letters and digits (with `letters`, also those of its code page
// beyond ASCII), lowercased, a very long one by its first 65,536 bytes and
// "...", numbers and cell references left out.
std::vector<std::vector<std::string>> word_rows(const std::string& text,
                                                const PageLetters* letters = nullptr) {
  // Without `letters`, bytes above 0x7F separate words; with it, those the code page counts as
  // letters belong to the word.
  const auto in_word = [letters](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || (letters != nullptr && letters->letter[byte]);
  };
  std::map<std::string, std::size_t> counts;
  for (std::size_t at = 0; at < text.size();) {
    if (!in_word(text[at])) {
      ++at;
      continue;
    }
    // `end` moves to the end of the whole run even if the word is cut below, so the rest of a very
    // long word is not counted as further words.
    std::size_t end = at;
    while (end < text.size() && in_word(text[end])) ++end;
    std::string word = text.substr(at, std::min<std::size_t>(end - at, 1 << 16));
    // The dots mark a cut word: 1,500,002 letters are counted under their first 65,536 and "...".
    // A word of exactly 65,536 letters gets none.
    if (end - at > word.size()) word += "...";
    // The whole run is judged, together with what follows it in the text. `at` has to move on
    // before the continue, or the same word would be found again without end.
    if (number_or_cell(text, at, end)) {
      at = end;
      continue;
    }
    if (letters != nullptr) {
      // tolower does not know the letters of the code page in the default locale, so with a page
      // the form to count under comes from counted_form.
      word = counted_form(*letters, word);
    } else {
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    ++counts[word];
    at = end;
  }
  std::vector<std::pair<std::string, std::size_t>> sorted(counts.begin(), counts.end());
  // The map hands out its words in byte order and the stable sort keeps that order among equal
  // counts, so ties have a fixed order too. With counts a 1, b 2, c 1 the result is b, a, c.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::vector<std::string>> rows;
  // The counts become strings so that the rows have the same type as the ones tsv_table reads from
  // the report.
  for (const auto& [word, count] : sorted) rows.push_back({word, std::to_string(count)});
  return rows;
}

TEST(DictionaryTool, CoverageOfLongAndHugelyExpandingLinesAgreesWithKeyswap) {
  // Lines longer than the block the tool reads, and a line whose
  // translation grows by megabytes, are walked in pieces: keywords and words
  // that straddle a cut still count once, as keyswap's translation shows.
  std::mt19937 random(11);
  // 700,000 words of two or more letters make a single line of at least 1.4 million bytes, between
  // a short line and the next long one.
  std::string long_lines = "if then\n" + random_text(random, 700'000) + "\n";
  // One word of 1,500,002 letters, longer than the 65,536 that are kept of a word, with a keyword
  // right behind it: the place in the line must still be right after the cut. The last line ends
  // with a keyword and no line feed.
  long_lines += "Zz" + std::string(1'500'000, 'z') + " if\n" + random_text(random, 20) + "if";
  std::string expanding;
  // Each round holds two keywords, "{copy" and the two-word "go to", and the word x, which stays
  // uncovered. With the last line that makes 81 replacements.
  for (int i = 0; i < 40; ++i) expanding += "{copy} x go to ";
  expanding = "'" + expanding + "\n{copy}\n";
  std::string padded_to = marker_dictionary(GENERATED_TO_LINES);
  padded_to.insert(padded_to.find(marker(6)) - 1, std::string(300'000, '.'));
  struct Case {
    std::string text;
    std::string to;
  };
  const std::vector<Case> cases = {{long_lines, marker_dictionary(GENERATED_TO_LINES)},
                                   {expanding, padded_to}};
  for (const Case& c : cases) {
    ToolRun tool;
    tool.file("from.dic", GENERATED_FROM);
    tool.file("to.dic", c.to);
    tool.file("lines.txt", c.text);
    CommandResult tsv = tool.dict({"coverage", "--tsv", "from.dic", "to.dic", "-lines.txt"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    ASSERT_EQ(tool.keyswap({"-lines.txt", "out.txt", "from.dic", "to.dic"}).status, 0);
    const std::string out = testing::read_file(tool.path("out.txt"));
    // The line feed stays with each line, so even a line that has grown by megabytes is paired
    // with its source by position.
    Translated keyswap = compare_texts(lines_of(c.text), lines_of(out), GENERATED_TO_LINES);
    EXPECT_GT(keyswap.replacements, 40u);
    expect_same(reported(tsv.out, "-lines.txt"), keyswap);
    // The rows are ordered by count here as in word_rows. The sort is stable, so words with equal
    // counts keep the tool's order, and that must be byte order to match.
    auto words = testing::tsv_table(tsv.out, "word\tcount");
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
      return std::stoul(a[1]) > std::stoul(b[1]);
    });
    const auto expected = word_rows(out);
    EXPECT_EQ(words.size(), expected.size());
    // Compared as a plain truth value, since printing the two tables on failure would put words of
    // 65,536 letters into the log.
    EXPECT_TRUE(words == expected) << "the word tables differ";
  }
}

TEST(DictionaryTool, UncoveredWordsOfWorksheetsAreTheWordsKeyswapLeaves) {
  // Enough labels for many batches, each scanned in two halves, with words
  // of every length up to past what a window of the word scan and a word's
  // head hold, in mixed case, beside bytes above 0x7F and NULs' neighbours.
  // The markers hold no letter or digit, so what keyswap leaves of the
  // labels is exactly what no keyword covered.
  static const std::string LETTERS = "aZq9Go0z";
  // The last five stand directly beside the letters and digits in ASCII: '@' before A, '[' after
  // Z, '`' before a, ':' after 9 and '/' before 0. A range check that is off by one would take
  // them into a word.
  static const std::vector<std::string> ODD = {"\x80", "\xC1", "\xFA", "@", "[", "`", ":", "/"};
  for (const std::uint16_t version : {testing::VERSION_4, testing::VERSION_16}) {
    const std::uint16_t label_type =
        version == testing::VERSION_4 ? testing::LABEL_V4 : testing::LABEL_V16;
    SCOPED_TRACE(version);
    ToolRun tool;
    tool.file("from.dic", GENERATED_FROM);
    tool.file("to.dic", marker_dictionary(GENERATED_TO_LINES));
    std::mt19937 random(version + 3);
    std::string bytes = testing::version_record(version);
    for (int record = 0; record < 6000; ++record) {
      std::string text = random_text(random, random() % 8);
      // Adds up to two random words, each set off by one of the odd bytes, so that byte decides
      // where the word begins.
      for (std::size_t words = random() % 3; words > 0; --words) {
        text += ODD[random() % ODD.size()];
        // Most of these words have 1 to 20 letters, and about one in eight may have up to 150, so
        // short and long words both occur among the labels.
        std::string word(1 + random() % (random() % 8 == 0 ? 150 : 20), ' ');
        for (char& c : word) c = LETTERS[random() % LETTERS.size()];
        text += word;
      }
      bytes += testing::label_record(label_type, text);
    }
    bytes += testing::end_record();
    tool.file("sheet.wsf", bytes);
    CommandResult tsv = tool.dict({"coverage", "--tsv", "from.dic", "to.dic", "sheet.wsf"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    ASSERT_EQ(tool.keyswap({"sheet.wsf", "out.wsf", "from.dic", "to.dic"}).status, 0);
    // A version-4 label's words are read in PC code page 850, whose
    // letters beyond ASCII are letters too.
    const bool pc850 = version == testing::VERSION_4;
    // Gathers what keyswap left of the labels as one text, which word_rows then counts in the same
    // way as a text file's.
    std::string left;
    for (const std::string& body :
         label_bodies(testing::read_file(tool.path("out.wsf")), label_type)) {
      // The text begins after the five bytes for the label's prefix, column and row and ends
      // before the NUL. Counting those bytes too would put stray letters and digits in front of
      // the first word.
      std::string text = body.substr(5, body.find('\0', 5) - 5);
      // Brings the worksheet's bytes into code page 850, the form in which the letters table and
      // the tool judge them. The input is a copy because `text` is also the output.
      if (pc850) translate_text(sheet_to_pc, std::string(text), text);
      // The line feed keeps the last word of one label from running into the first of the next.
      left += text + "\n";
    }
    const PageLetters letters = page_letters(CodePage::cp850);
    auto words = testing::tsv_table(tsv.out, "word\tcount");
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
      return std::stoul(a[1]) > std::stoul(b[1]);
    });
    // Version-16 labels are counted with ASCII letters alone, so a byte such as 0xC1 separates
    // words there, while in version 4 it depends on the code page.
    const auto expected = word_rows(left, pc850 ? &letters : nullptr);
    // Checks that the random labels really gave a wide range of words, so an empty table on both
    // sides cannot pass.
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(words.size(), expected.size());
    EXPECT_TRUE(words == expected) << "the word tables differ";
  }
}

TEST(DictionaryTool, CoverageCountsUncoveredWordsAndLongLabels) {
  ToolRun tool;
  tool.file("from.dic", "x\n{copy\n");
  tool.file("to.dic", std::string(20, 'y') + "\n{kopieren\n");
  // Dots are not words, so these labels reach the length wanted without adding to the word table.
  const std::string long_v4(230, '.');
  tool.file("v4.wsf", testing::version_record(testing::VERSION_4) +
                          testing::label_record(testing::LABEL_V4, "Copy copy {COPY A1}") +
                          testing::record_bytes(14, "12345") +
                          testing::label_record(testing::LABEL_V4, long_v4 + " x") +
                          testing::label_record(testing::LABEL_V4, long_v4 + " z") +
                          testing::end_record());
  tool.file("v16.wsf", testing::version_record(testing::VERSION_16) +
                           testing::label_record(testing::LABEL_V16, std::string(500, '-') + " x") +
                           testing::label_record(testing::LABEL_V16, std::string(600, '-')) +
                           testing::end_record());
  CommandResult tsv = tool.dict({"coverage", "--tsv", "from.dic", "to.dic", "v4.wsf", "v16.wsf"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  using Rows = std::vector<std::vector<std::string>>;
  // "{COPY" is covered by the keyword "{copy", which needs the brace, so the bare "Copy" and
  // "copy" remain and count as one word, twice. A1 is a cell reference and is left out, and z
  // comes from the last version-4 label.
  EXPECT_EQ(testing::tsv_table(tsv.out, "word\tcount"), (Rows{{"copy", "2"}, {"z", "1"}}));
  // Record 3 of v4.wsf grows from 232 to 251 characters; record 4 stays
  // below the limit; an untranslated label already too long is listed too.
  EXPECT_EQ(testing::tsv_table(tsv.out, "file\trecord\tcell\tlength\tlimit"),
            (Rows{{"v4.wsf", "4", "B3", "251", "239"},
                  {"v16.wsf", "2", "B3", "521", "511"},
                  {"v16.wsf", "3", "B3", "600", "511"}}));
  // The fifth column counts labels that still hold an uncovered word, not labels without a change.
  // In v4.wsf the first label is changed and yet keeps "Copy copy", and the last keeps z, so 2 are
  // left of 3. A label of dashes has no word, so v16.wsf has nothing left although one label is
  // unchanged.
  EXPECT_EQ(testing::tsv_table(tsv.out, "file\tlabels\tchanged\treplacements"),
            (Rows{{"v4.wsf", "3", "2", "2", "2", "partly done"},
                  {"v16.wsf", "2", "1", "1", "0", "nothing left"},
                  {"total", "5", "3", "3", "2", "partly done"}}));
}

TEST(DictionaryTool, PreviewOfTheBundledExample) {
  ToolRun tool;
  for (const char* name : {"english.dic", "german.dic", "macros.wsf"}) tool.example(name);
  // Taken before the run and compared at the end: a preview must not write, change or remove a
  // file.
  const auto before = testing::snapshot_dir(tool.dir.root);
  CommandResult preview = tool.dict({"preview", "english.dic", "german.dic", "macros.wsf"});
  EXPECT_EQ(preview.status, 0);
  EXPECT_EQ(preview.err, "");
  // Labels without a change are skipped, so the record numbers have gaps. In record 14, Name is
  // marked although its replacement is the same word, because the rest of that label does change;
  // a label holding just Name gets no block.
  EXPECT_EQ(preview.out,
            "record 5, cell B4\n"
            "- 'Subtotal\n"
            "+ '[Subtotal\xE2\x86\x92Zwischensumme]\n"
            "record 8, cell A7\n"
            "- 'Total\n"
            "+ '[Total\xE2\x86\x92Summe]\n"
            "record 10, cell D1\n"
            "- '{copy A1..B5}{let C1,3}\n"
            "+ '[{copy\xE2\x86\x92{kopieren] A1..B5}[{let\xE2\x86\x92{setze] C1,3}\n"
            "record 12, cell D3\n"
            "- '{goto} C9~{blank D1}\n"
            "+ '[{goto}\xE2\x86\x92{gehezu}] C9~[{blank\xE2\x86\x92{leer] D1}\n"
            "record 13, cell D4\n"
            "- '{if A1>0}{branch \\x}\n"
            "+ '[{if\xE2\x86\x92{wenn] A1>0}[{branch\xE2\x86\x92{verzweige] \\x}\n"
            "record 14, cell D5\n"
            "- '{getlabel \"Name?\",E1}{return}\n"
            "+ '[{getlabel\xE2\x86\x92{holetext] \"[Name\xE2\x86\x92Name]?\",E1}"
            "[{return}\xE2\x86\x92{zurueck}]\n"
            "record 15, cell D6\n"
            "- '{quit}\n"
            "+ '[{quit}\xE2\x86\x92{ende}]\n"
            "7 of 11 labels would change\n");
  EXPECT_EQ(testing::snapshot_dir(tool.dir.root), before);
}

TEST(DictionaryTool, PreviewShowsVersion4LabelsInTheReadersLetters) {
  // The worksheet's 0xE9 is the PC code page's 0x82, shown as the é it
  // is; the inserted replacement comes back the same way.
  ToolRun tool;
  // The dictionaries are written in the PC code page, where é is 0x82, while the worksheet holds
  // it as 0xE9. The keyword can match only after the label has been brought into the dictionary's
  // code page.
  tool.file("from.dic", "caf\x82\n");
  tool.file("to.dic", "th\x82\n");
  tool.file("v4.wsf", testing::version_record(testing::VERSION_4) +
                          testing::label_record(testing::LABEL_V4, "un caf\xE9") +
                          testing::end_record());
  CommandResult preview = tool.dict({"preview", "from.dic", "to.dic", "v4.wsf"});
  EXPECT_EQ(preview.status, 0) << preview.err;
  // Both the label's own é and the one from the replacement come out as the two UTF-8 bytes C3 A9,
  // so neither source byte reaches the reader unconverted.
  EXPECT_EQ(preview.out,
            "record 2, cell B3\n- un caf\xC3\xA9\n+ un [caf\xC3\xA9\xE2\x86\x92th\xC3\xA9]\n1 of 1 "
            "labels "
            "would change\n");
}

TEST(DictionaryTool, EachBadFileGetsOneLineAndTheOthersAreStillReported) {
  ToolRun tool;
  for (const char* name : {"english.dic", "german.dic", "macros.wsf"}) tool.example(name);
  const std::string example = testing::read_file(tool.path("macros.wsf"));
  // Byte 100 lies inside record 6: its header takes bytes 90 to 93, and of the 13 bytes it
  // declares just 6 follow.
  tool.file("cut.wsf", example.substr(0, 100));
  // The end record is a header with no body, so dropping the last 4 bytes removes it and leaves
  // the records before it whole.
  tool.file("noend.wsf", example.substr(0, example.size() - 4));
  tool.file("v6.wsf", testing::version_record(testing::VERSION_6) + testing::end_record());
  std::string binary;
  // The bytes 00 01 02 03 at the start read as a record header whose length is 02 03, low byte
  // first, or 0x0302 = 770. After the header the file has 256 - 4 = 252 bytes left, the two
  // numbers in the message.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  tool.file("binary.bin", binary);
  tool.file("blank.dic", "if \n");
  std::filesystem::create_directory(tool.path("sub"));
  testing::write_file(tool.path("sub/keep"), "");
  const auto before = testing::snapshot_dir(tool.dir.root);

  // The bad files stand before, between and after the good ones, and the complaints come in the
  // order of the arguments. The directory "sub" draws none here, though it is refused further down
  // when named as a dictionary. The dash is not part of the file's name, so the message says
  // "missing.txt".
  CommandResult report =
      tool.dict({"coverage", "english.dic", "german.dic", "cut.wsf", "sub", "macros.wsf",
                 "noend.wsf", "v6.wsf", "binary.bin", "missing", "-missing.txt", "-german.dic"});
  // One bad file is enough for status 2, even though the good ones are reported in full.
  EXPECT_EQ(report.status, 2);
  EXPECT_EQ(report.err,
            "keyswap-dict: cut.wsf: is not a complete worksheet: record 6 (at byte 90) declares "
            "13 body bytes, but the file ends 6 bytes into them\n"
            "keyswap-dict: noend.wsf: is not a complete worksheet: it ends after record 16 "
            "without an end record\n"
            "keyswap-dict: v6.wsf: is a version-6 worksheet, which cannot be translated\n"
            "keyswap-dict: binary.bin: is not a complete worksheet: record 1 (at byte 0) declares "
            "770 body bytes, but the file ends 252 bytes into them\n"
            "keyswap-dict: missing: No such file or directory\n"
            "keyswap-dict: missing.txt: No such file or directory\n");
  EXPECT_NE(report.out.find("  macros.wsf       11        7            13     4  partly done\n"),
            std::string::npos)
      << report.out;
  // A dictionary read as a text file: 13 lines with one replacement and no change, since a keyword
  // that is replaced by itself leaves its line as it was.
  EXPECT_NE(report.out.find("  -german.dic      13        0             1    12  partly done\n"),
            std::string::npos)
      << report.out;
  EXPECT_EQ(testing::snapshot_dir(tool.dir.root), before);

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Bad dictionaries are refused before the inputs matter. If both are bad, each gets its own
  // line, while macros.wsf, named both as a dictionary and as a worksheet, is complained about
  // once, in its role as a dictionary.
  const std::vector<Case> cases = {
      {{"check", "macros.wsf", "german.dic"},
       "keyswap-dict: macros.wsf: looks like a worksheet, not a dictionary\n"},
      {{"check", "english.dic", "sub"}, "keyswap-dict: sub: is a directory\n"},
      {{"check", "binary.bin", "missing"},
       "keyswap-dict: binary.bin: is a binary file, not a dictionary\n"
       "keyswap-dict: missing: No such file or directory\n"},
      {{"coverage", "english.dic", "macros.wsf", "macros.wsf"},
       "keyswap-dict: macros.wsf: looks like a worksheet, not a dictionary\n"},
      {{"preview", "english.dic", "german.dic", "cut.wsf"},
       "keyswap-dict: cut.wsf: is not a complete worksheet: record 6 (at byte 90) declares 13 "
       "body bytes, but the file ends 6 bytes into them\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandResult result = tool.dict(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.err);
  }
  // The good dictionary of a pair is still checked.
  CommandResult half = tool.dict({"check", "blank.dic", "sub"});
  EXPECT_EQ(half.status, 2);
  EXPECT_EQ(half.out.rfind("blank.dic:1: warning: keyword 'if ' ends with a blank", 0), 0u)
      << half.out;
  EXPECT_EQ(testing::snapshot_dir(tool.dir.root), before);
}

TEST(DictionaryTool, AWorksheetFoundCutShortOnTheWayAddsNothingToTheReport) {
  // Coverage reads a worksheet once: the labels before the cut are
  // translated and counted before the walk finds it, and must leave no
  // trace in any table.
  ToolRun tool;
  for (const char* name : {"english.dic", "german.dic", "macros.wsf"}) tool.example(name);
  // Both labels are whole and hold keywords as well as uncovered words, so if they were kept they
  // would show in the file, keyword and word tables.
  const std::string labels = testing::label_record(testing::LABEL_V4, "'alpha if total") +
                             testing::label_record(testing::LABEL_V4, "'beta {copy A1}");
  const std::string cut_record = testing::label_record(testing::LABEL_V4, "'gamma");
  // The last record's header is intact but its body lacks 3 bytes, so the fault is met only after
  // the two labels before it.
  tool.file("cut.wsf", testing::version_record(testing::VERSION_4) + labels +
                           cut_record.substr(0, cut_record.size() - 3));
  CommandResult alone = tool.dict({"coverage", "--tsv", "english.dic", "german.dic", "macros.wsf"});
  EXPECT_EQ(alone.status, 0) << alone.err;
  CommandResult both =
      tool.dict({"coverage", "--tsv", "english.dic", "german.dic", "macros.wsf", "cut.wsf"});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err.rfind("keyswap-dict: cut.wsf: is not a complete worksheet: ", 0), 0u)
      << both.err;
  // The whole report is compared with one made without the cut file, which covers the totals and
  // each table at once.
  EXPECT_EQ(both.out, alone.out);
}

TEST(DictionaryTool, ReadsDictionariesAndTextFilesFromPipesAndDevices) {
  // keyswap reads dictionaries and text files once, from whatever they
  // are; so does keyswap-dict. A worksheet is read twice (checked, then
  // walked), so a pipe stays refused there, with the reason.
  ToolRun tool;
  for (const char* name : {"english.dic", "german.dic", "macros.wsf"}) tool.example(name);
  tool.file("letter.txt", "if total then {copy A1}\nnothing here\n");
  // The quotes keep the path in one piece if it contains blanks, since the shell splits the script
  // into words.
  const std::string dict = "'" + std::string(KEYSWAP_DICT_TOOL) + "'";
  const auto shell = [&](const std::string& script) {
    testing::CommandOptions options;
    options.directory = tool.dir.root;
    return testing::run_command("/bin/sh", {"-c", script}, options);
  };
  CommandResult piped = shell("cat english.dic | " + dict + " check /dev/stdin german.dic");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out + piped.err, "");
  // An empty stream is a dictionary with no lines. Two of them have equal lengths, so there is
  // nothing to report.
  CommandResult devices = tool.dict({"check", "/dev/null", "/dev/null"});
  EXPECT_EQ(devices.status, 0) << devices.err;
  EXPECT_EQ(devices.out + devices.err, "");

  CommandResult from_file = tool.dict({"coverage", "english.dic", "german.dic", "-letter.txt"});
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  CommandResult from_pipe =
      shell("cat letter.txt | " + dict + " coverage english.dic german.dic -/dev/stdin");
  EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
  std::string expected = from_file.out;
  // The two names are both 11 characters long, so the table keeps its column widths and the rest
  // of the report can be compared unchanged.
  expected.replace(expected.find("-letter.txt"), 11, "-/dev/stdin");
  EXPECT_EQ(from_pipe.out, expected);

  CommandResult sheet =
      shell("cat macros.wsf | " + dict + " preview english.dic german.dic /dev/stdin");
  EXPECT_EQ(sheet.status, 2);
  EXPECT_EQ(sheet.err,
            "keyswap-dict: /dev/stdin: is not a regular file: a worksheet is read to its end "
            "record before it is walked, which a pipe or device does not allow\n");
}

TEST(DictionaryTool, RefusesWhatKeyswapRefusesAsAWorksheetInItsWords) {
  // Two NUL bytes first: not a worksheet keyswap-dict would know, but
  // keyswap refuses it as one, and so does every command here.
  ToolRun tool;
  for (const char* name : {"english.dic", "german.dic", "macros.wsf"}) tool.example(name);
  // The length is given because a string made from the literal alone would end at the first NUL
  // and be empty. Two NULs, "if\n" and "then\n" make 10 bytes.
  tool.file("nul.dic", std::string("\0\0if\nthen\n", 10));
  // Checks keyswap's own wording first, so the expectation for keyswap-dict below rests on what
  // keyswap really says.
  CommandResult keyswap = tool.keyswap({"macros.wsf", "out.wsf", "nul.dic", "german.dic"});
  EXPECT_EQ(keyswap.err, "keyswap: nul.dic: looks like a worksheet, not a dictionary\n");
  const std::vector<std::vector<std::string>> runs = {
      {"check", "nul.dic", "german.dic"},
      {"coverage", "english.dic", "nul.dic", "macros.wsf"},
      {"preview", "nul.dic", "german.dic", "macros.wsf"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    CommandResult result = tool.dict(args);
    EXPECT_EQ(result.status, 2);
    // With a refused dictionary nothing may reach standard output, not even an empty table or the
    // start of a preview.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "keyswap-dict: nul.dic: looks like a worksheet, not a dictionary\n");
  }
  // The refusal comes as the two bytes arrive: the pipe they come through
  // is held open until the tool has ended, so waiting for more would never
  // end.
  ASSERT_EQ(::mkfifo(tool.path("pipe.dic").c_str(), 0600), 0);
  testing::CommandOptions options;
  options.directory = tool.dir.root;
  // Started without waiting for its end, because opening a named pipe blocks until the other side
  // opens it too. Waiting for the tool here would leave it without a writer for good.
  testing::StartedCommand started =
      testing::start_command(KEYSWAP_DICT_TOOL, {"check", "pipe.dic", "german.dic"}, options);
  const int pipe = ::open(tool.path("pipe.dic").c_str(), O_WRONLY);
  ASSERT_GE(pipe, 0);
  ASSERT_EQ(::write(pipe, "\0\0", 2), 2);
  // Must come before the close: closing the pipe would give the tool an end of file, and a tool
  // that waits for more input would then pass as well.
  const CommandResult piped = testing::finish_command(started);
  ::close(pipe);
  EXPECT_EQ(piped.status, 2);
  EXPECT_EQ(piped.err, "keyswap-dict: pipe.dic: looks like a worksheet, not a dictionary\n");
}

TEST(DictionaryTool, ALabelThatWouldOutgrowARecordStopsOnlyItsFile) {
  // 20,000 keywords x of one byte become three bytes each: 80,000 bytes,
  // more than a record holds. keyswap stops there; so does the coverage of
  // that file, and the next file is still reported.
  ToolRun tool;
  tool.example("macros.wsf");
  tool.file("from.dic", "x\n");
  tool.file("to.dic", "yyy\n");
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "x ";
  // The small label comes first so that something is counted before the walk stops. The long one
  // is 40,000 bytes before translation and fits in a record; it outgrows one only when translated.
  tool.file("huge.wsf", testing::version_record(testing::VERSION_16) +
                            testing::label_record(testing::LABEL_V16, "x") +
                            testing::label_record(testing::LABEL_V16, text) +
                            testing::end_record());
  CommandResult translated = tool.keyswap({"huge.wsf", "out.wsf", "from.dic", "to.dic"});
  EXPECT_EQ(translated.status, 1);
  EXPECT_NE(translated.out.find("Label too long"), std::string::npos) << translated.out;

  CommandResult report = tool.dict({"coverage", "from.dic", "to.dic", "huge.wsf", "macros.wsf"});
  EXPECT_EQ(report.status, 2);
  EXPECT_EQ(report.err,
            "keyswap-dict: huge.wsf: the translation of record 3 is longer than a record can be "
            "(65535 bytes), and keyswap stops there with \"Label too long\"\n");
  // The label before the stop stays in the report with its one replacement. This differs from a
  // worksheet that is cut short, whose labels are dropped altogether, since here keyswap too gets
  // as far as this record.
  EXPECT_NE(report.out.find("  huge.wsf         1        1             1     0  nothing left\n"),
            std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("  macros.wsf      11        1             1    11  partly done\n"),
            std::string::npos)
      << report.out;
}

TEST(DictionaryTool, AUsageErrorIsOneLineAndAPointerToHelp) {
  ToolRun tool;
  tool.example("english.dic");
  struct Case {
    std::vector<std::string> args;
    std::string complaint;  // the first line of standard error
  };
  // The cases cover the command itself, an option placed before it, missing operands, unknown
  // options, and options with a value they do not take or do not know. None gets as far as opening
  // "x", which does not exist.
  const std::vector<Case> cases = {
      {{}, "no command given"},
      {{"translate"}, "unknown command 'translate'"},
      {{"--tsv", "coverage"}, "unrecognized option '--tsv'"},
      {{"check", "english.dic"}, "check takes a FROM and a TO dictionary"},
      {{"check", "english.dic", "english.dic", "--charset=1251"},
       "unknown character set '1251' (850, 437, 1252 or none)"},
      {{"check", "english.dic", "-x", "english.dic"}, "invalid option -- 'x'"},
      {{"coverage", "english.dic", "english.dic"},
       "coverage takes a FROM and a TO dictionary and at least one PATH"},
      {{"coverage", "english.dic", "english.dic", "x", "--csv"}, "unrecognized option '--csv'"},
      {{"coverage", "--tsv=yes", "english.dic", "english.dic", "x"},
       "option '--tsv' doesn't allow an argument"},
      {{"preview", "english.dic", "english.dic"},
       "preview takes a FROM and a TO dictionary and at least one PATH"},
      {{"preview", "--color=sometimes", "english.dic", "english.dic", "x"},
       "--color takes auto, always or never, not 'sometimes'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandResult result = tool.dict(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "keyswap-dict: " + c.complaint +
                              "\nTry 'keyswap-dict --help' for more information.\n");
  }
  // Help is given even where the rest of the line is incomplete: "check a --help" names one
  // dictionary instead of two and still ends with status 0.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"check", "a", "--help"}, {"coverage", "--help"}}) {
    CommandResult help = tool.dict(args);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: keyswap-dict check [-q] [--charset=CP] FROM TO\n", 0), 0u);
  }
  CommandResult version = tool.dict({"--version"});
  EXPECT_EQ(version.status, 0);
  // Compared only up to the major version, so a new minor version does not break the test.
  EXPECT_EQ(version.out.rfind("keyswap-dict 1.", 0), 0u) << version.out;
}

TEST(DictionaryTool, MessagesOfTheSharedLibrariesBeginWithTheToolsName) {
  // What the worksheet and dictionary code says on its way out carries the
  // name the running program set, not keyswap's.
  const testing::ChildResult result = testing::run_in_child([] {
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    set_diagnostic_program("keyswap-dict");
    fatal_error_about(FILE_READ_ERROR, "x.wsf", "Input/output error");
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "File Read Error\nkeyswap-dict: x.wsf: Input/output error\n");
}

TEST(DictionaryTool, OptionsStandAnywhereAndDashNamesStayTextFiles) {
  // "--" ends the options, so a dictionary or worksheet may be named like
  // one; "-NAME" is the text file NAME before "--" and after it alike.
  ToolRun tool;
  for (const char* name : {"english.dic", "german.dic", "macros.wsf"}) tool.example(name);
  // Files whose names are exactly those of options. They hold the real dictionaries, so a run that
  // takes them as files gives a report and not a complaint.
  tool.file("--tsv", testing::read_file(tool.path("english.dic")));
  tool.file("-q", testing::read_file(tool.path("german.dic")));
  tool.file("notes.txt", "{if total\n");
  const std::string shadowing = "total\nif\nTotal\n";
  tool.file("from.dic", shadowing);
  tool.file("to.dic", "Summe\nwenn\nGesamt\n");

  CommandResult first = tool.dict({"check", "-q", "from.dic", "to.dic"});
  CommandResult last = tool.dict({"check", "from.dic", "to.dic", "--quiet"});
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.out, "1\n");
  EXPECT_EQ(last.out, first.out);
  // After "--" the two names are operands. Taken as options they would leave check without its two
  // dictionaries, and it would fail as a usage error.
  CommandResult named = tool.dict({"check", "--", "--tsv", "-q"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out + named.err, "");

  CommandResult before =
      tool.dict({"coverage", "--tsv", "english.dic", "german.dic", "-notes.txt", "macros.wsf"});
  ASSERT_EQ(before.status, 0) << before.err;
  // "{if total" is one line with two replacements and no other word, so the row reads 1 line, 1
  // changed, 2 replacements and 0 left.
  EXPECT_NE(before.out.find("\n-notes.txt\t1\t1\t2\t0\tnothing left\n"), std::string::npos)
      << before.out;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"coverage", "english.dic", "german.dic", "-notes.txt", "--tsv", "macros.wsf"},
           {"coverage", "english.dic", "german.dic", "--tsv", "--", "-notes.txt", "macros.wsf"},
           {"coverage", "--", "--tsv", "-q", "-notes.txt", "macros.wsf"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    CommandResult after = tool.dict(args);
    ASSERT_EQ(after.status, 0) << after.err;
    // In the third run "--" stands directly after the command, so --tsv is the from dictionary and
    // no option asks for tabs. The report comes in aligned columns, and "-notes.txt" is still
    // taken as a text file.
    if (args[1] == "--") {
      EXPECT_EQ(after.out.find("-notes.txt\t"), std::string::npos) << "--tsv is a file here";
      EXPECT_NE(after.out.find("  -notes.txt "), std::string::npos) << after.out;
    } else {
      EXPECT_EQ(after.out, before.out);
    }
  }

  CommandResult plain = tool.dict({"preview", "english.dic", "german.dic", "-notes.txt"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out,
            "line 1\n- {if total\n+ [{if\xE2\x86\x92{wenn] [total\xE2\x86\x92Summe]\n"
            "1 of 1 lines would change\n");
  CommandResult coloured =
      tool.dict({"preview", "english.dic", "german.dic", "-notes.txt", "--color=always"});
  EXPECT_EQ(coloured.out,
            "line 1\n- \x1B[31m{if\x1B[0m \x1B[31mtotal\x1B[0m\n"
            "+ \x1B[32m{wenn\x1B[0m \x1B[32mSumme\x1B[0m\n"
            "1 of 1 lines would change\n");
  // A bare --color means always, and it must not take the next argument as its value: english.dic
  // is still the from dictionary.
  EXPECT_EQ(tool.dict({"preview", "--color", "english.dic", "german.dic", "-notes.txt"}).out,
            coloured.out);
  EXPECT_EQ(tool.dict({"preview", "--color=never", "english.dic", "german.dic", "-notes.txt"}).out,
            plain.out);
}

}  // namespace
}  // namespace keyswap
