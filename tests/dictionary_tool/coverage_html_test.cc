// keyswap-dict coverage --html: the page is self-contained, escapes every
// byte it shows, and, opened in a real browser, shows the figures the
// tab-separated report gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/tool_run.h"
#include "support/worksheet_bytes.h"

namespace keyswap {
namespace {

using testing::CommandResult;
using testing::DictToolRun;
using Rows = std::vector<std::vector<std::string>>;

// The bundled example, keywords no file uses (one with a control byte,
// two in code page 850, one that needs escaping), and a worksheet whose
// label grows past its limit and another with an accented word.
void write_fixture(const DictToolRun& tool) {
  const std::string examples = EXAMPLES_DIR;
  tool.file("macros.wsf", testing::read_file(examples + "/macros.wsf"));
  tool.file("letter.txt", testing::read_file(examples + "/letter.txt"));
  // Five keywords follow the bundled ones, each paired by line with the five replacements below.
  // The literal is cut after \xE1 because a hex escape takes in every hex digit after it, and "e"
  // is one.
  tool.file("from.dic", testing::read_file(examples + "/english.dic") +
                            "zz\x7Funused\r\n\x84nderung\r\n<b>&amp;\r\nx\r\nGr\x94\xE1"
                            "e\r\n");
  // The keyword x becomes twenty y's, so the label of 230 dots, a blank and x grows from 232 bytes
  // to 251.
  tool.file("to.dic", testing::read_file(examples + "/german.dic") + "-\r\n-\r\n-\r\n" +
                          std::string(20, 'y') + "\r\nsize\r\n");
  // The worksheet set's 0xE9 is code page 850's 0x82, é.
  tool.file("long.wsf", testing::version_record(testing::VERSION_4) +
                            testing::label_record(testing::LABEL_V4, std::string(230, '.') + " x") +
                            testing::label_record(testing::LABEL_V4, "plain words Pr\xE9vision") +
                            testing::end_record());
}

const std::vector<std::string> COVERAGE = {"coverage",   "--tsv",       "from.dic", "to.dic",
                                           "macros.wsf", "-letter.txt", "long.wsf"};

// The option goes in after "coverage" and "--tsv" and ahead of the file names, so COVERAGE has to
// keep those two first.
std::vector<std::string> with_html(const std::string& page) {
  std::vector<std::string> args = COVERAGE;
  args.insert(args.begin() + 2, "--html=" + page);
  return args;
}

TEST(CoverageHtml, APageBesideTheUnchangedReportThatNeedsNothingElse) {
  DictToolRun tool;
  write_fixture(tool);
  // The run without --html is the reference: asking for a page must not change a byte of the
  // report on standard output.
  CommandResult plain = tool.dict(COVERAGE);
  CommandResult html = tool.dict(with_html("report.html"));
  ASSERT_EQ(html.status, 0) << html.err;
  EXPECT_EQ(html.out, plain.out);
  EXPECT_EQ(html.err, "");
  const std::string page = tool.read("report.html");
  // rfind from position 0 can match only at the start, so this asks that the page begins with the
  // doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  // Each of these would let the page refer to something outside itself. The whole page is
  // searched, shown words included, so no fixture text may hold one of them.
  for (const char* outside : {"http:", "https:", "src=", "<link", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // The keyword <b>&amp; already looks like markup and an entity. Its own ampersand has to be
  // escaped again, or a browser would show a bare & in place of &amp;.
  EXPECT_NE(page.find("<span class=\"term\">&lt;b&gt;&amp;amp;</span>"), std::string::npos);
  // The dictionaries serve a version-4 worksheet: they are in code page
  // 850, shown in UTF-8, keywords as written; a control byte is set apart.
  EXPECT_NE(page.find(">\xC3\xA4nderung<"), std::string::npos);
  EXPECT_NE(page.find(">Gr\xC3\xB6\xC3\x9F"
                      "e<"),
            std::string::npos);
  EXPECT_NE(page.find(">pr\xC3\xA9vision<"), std::string::npos);
  EXPECT_NE(page.find("zz<span class=\"byte\""), std::string::npos);

  // long.wsf is one of the inputs, so naming it as the page must end in a refusal and not replace
  // the worksheet.
  CommandResult refused = tool.dict(with_html("long.wsf"));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "keyswap-dict: long.wsf: is a file the report reads; it is not overwritten\n");
  // A page that cannot be written still leaves the full report on standard output; only the status
  // and the message tell of the failure.
  CommandResult unwritable = tool.dict(with_html("no/such/folder/report.html"));
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_EQ(unwritable.out, plain.out);
  EXPECT_NE(unwritable.err.find("no/such/folder/report.html: cannot be written"),
            std::string::npos);
}

// Gives the first chromium found in the folders of PATH, in their order, or an empty string when
// there is none. An unset PATH counts as an empty one, and empty entries are passed over, as they
// would otherwise look for /chromium.
std::string find_chromium() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/chromium";
    if (!folder.empty() && std::filesystem::exists(candidate)) return candidate;
  }
  return "";
}

// What a reader sees of a page's DOM: its text without markup, styles or
// scripts, entities undone, runs of blanks as one space.
std::string visible_text(std::string dom) {
  // These elements go first, contents and all, since what stands between their tags would
  // otherwise pass for visible text. The opening tag is matched without its ">", so that one with
  // attributes is found too; an element never closed takes the rest of the page with it.
  for (const char* element : {"style", "script"}) {
    const std::string open = std::string("<") + element;
    const std::string close = std::string("</") + element + ">";
    for (std::size_t at; (at = dom.find(open)) != std::string::npos;) {
      const std::size_t end = dom.find(close, at);
      dom.erase(at, end == std::string::npos ? std::string::npos : end + close.size() - at);
    }
  }
  std::string text;
  bool in_tag = false;
  for (char c : dom) {
    // Each end of a tag leaves a blank, so words of neighbouring elements do not run together; the
    // surplus blanks are collapsed below.
    if (c == '<' || c == '>') {
      in_tag = c == '<';
      text += ' ';
    } else if (!in_tag) {
      text += c;
    }
  }
  // Entities are undone only after the tags are gone, or a decoded < would start a tag. One pass
  // over the text decodes each entity once: &amp;lt; becomes &lt; and not <.
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    bool replaced = false;
    for (const auto& [entity, c] : std::vector<std::pair<std::string_view, char>>{
             {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}}) {
      if (std::string_view(text).substr(at).starts_with(entity)) {
        decoded += c;
        // The loop's own step moves past the entity's last character.
        at += entity.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) decoded += text[at];
  }
  text = decoded;
  std::string collapsed;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    // Blanks at the start are dropped, while a run at the end leaves one space. Expected texts
    // that end in a blank can therefore match at the end of the page too.
    if (blank && (collapsed.empty() || collapsed.back() == ' ')) continue;
    collapsed += blank ? ' ' : c;
  }
  return collapsed;
}

CommandResult run_chromium(const std::string& chromium, const DictToolRun& tool,
                           const std::vector<std::string>& what) {
  // The profile and HOME lie in the test's temporary directory, which keeps the user's own browser
  // settings out of the run. Chromium does not start as root with its sandbox on, as is common in
  // containers, hence --no-sandbox.
  std::vector<std::string> args = {"--headless=new", "--no-sandbox", "--disable-gpu",
                                   "--user-data-dir=" + tool.path("profile")};
  args.insert(args.end(), what.begin(), what.end());
  testing::CommandOptions options;
  options.directory = tool.dir.root;
  options.environment["HOME"] = tool.dir.root;
  return testing::run_command(chromium, args, options);
}

TEST(CoverageHtml, ABrowserShowsTheFiguresOfTheReport) {
  const std::string chromium = find_chromium();
  if (chromium.empty()) {
    const char* ci = std::getenv("CI");
    // On CI a missing browser fails the test, as a skip there could go unnoticed.
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "chromium is needed on CI";
    GTEST_SKIP() << "chromium is not installed: apt-get install chromium to check the page "
                    "in a browser";
  }
  DictToolRun tool;
  write_fixture(tool);
  CommandResult report = tool.dict(with_html("report.html"));
  ASSERT_EQ(report.status, 0) << report.err;
  const std::string page_url = "file://" + tool.path("report.html");

  // The screenshots go outside the temporary directory, so they can be looked at after the test.
  const std::filesystem::path output = std::filesystem::path(TEST_OUTPUT_DIR) / "coverage_html";
  std::filesystem::create_directories(output);
  for (const auto& [name, size] : std::vector<std::pair<std::string, std::string>>{
           {"coverage.png", "1280,900"}, {"coverage-phone.png", "390,844"}}) {
    const std::string shot = (output / name).string();
    // A picture left by an earlier run would satisfy the check below, so it is removed first.
    std::filesystem::remove(shot);
    run_chromium(chromium, tool, {"--screenshot=" + shot, "--window-size=" + size, page_url});
    EXPECT_TRUE(std::filesystem::exists(shot)) << shot;
    std::printf("screenshot: %s\n", shot.c_str());
  }
  // The DOM is printed as it stands after the page's script has run, so it can differ from the
  // file on disk.
  CommandResult dom = run_chromium(chromium, tool, {"--dump-dom", page_url});
  ASSERT_EQ(dom.status, 0) << dom.err;
  // The script ran: it sorted the files by what is left, most first.
  EXPECT_NE(dom.out.find("id=\"file-list\" data-sorted=\"left\""), std::string::npos);
  const std::string text = visible_text(dom.out);
  const auto shows = [&text](const std::string& what) {
    EXPECT_NE(text.find(what), std::string::npos) << what << "\nin: " << text;
  };

  std::uint64_t seen = 0;
  std::uint64_t changed = 0;
  std::vector<std::pair<std::uint64_t, std::string>> by_left;
  // Columns by index: 0 file, 1 labels, 2 changed, 3 replacements, 4 left, 5 state.
  Rows files = testing::tsv_table(report.out, "file\tlabels\tchanged\treplacements\tleft\tstate");
  // Three files and the total row, which the page's summary must agree with.
  ASSERT_EQ(files.size(), 4u);
  // A copy, because pop_back destroys the row it comes from.
  const std::vector<std::string> total = files.back();
  ASSERT_EQ(total[0], "total");
  files.pop_back();
  for (const auto& row : files) {
    const std::uint64_t left = std::stoull(row[4]);
    std::string state = row[5];
    // The page begins the state with a capital where the table has a small letter.
    state[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(state[0])));
    // A row of a.wsf, 5, 2, 1, 4, done must read "a.wsf Done 2 of 5 labels changed, 4 left, 1
    // replacement".
    shows(row[0] + " " + state + " " + row[2] + " of " + row[1] + " labels changed, " + row[4] +
          " left, " + row[3] + (row[3] == "1" ? " replacement" : " replacements"));
    seen += std::stoull(row[1]);
    changed += std::stoull(row[2]);
    by_left.emplace_back(left, row[0]);
  }
  // The sums over the files must equal the total row before they are looked for in the page's
  // summary.
  EXPECT_EQ(std::to_string(seen), total[1]);
  EXPECT_EQ(std::to_string(changed), total[2]);
  shows("Labels seen " + std::to_string(seen) + " Labels changed " + std::to_string(changed));
  // The order expected of the page's script: most left first, and names ascending where two files
  // have the same number left.
  std::sort(by_left.begin(), by_left.end(), [](const auto& a, const auto& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
  });
  std::string order;
  for (const auto& file : by_left) order += file.second + " ";
  std::string shown_order;
  // Names are taken from the raw DOM, as the visible text no longer tells which words are file
  // names. The marker searched for is 18 characters long, and the name runs from there to the next
  // tag.
  for (std::size_t at = 0; (at = dom.out.find("class=\"file-name\">", at)) != std::string::npos;) {
    at += 18;
    shown_order += dom.out.substr(at, dom.out.find('<', at) - at) + " ";
  }
  EXPECT_EQ(shown_order, order);

  for (const auto& row : testing::tsv_table(report.out, "line\tkeyword")) {
    // A control byte is shown as \xHH, set apart.
    std::string keyword = row[1];
    // The byte has an element of its own, whose tags become blanks in the visible text:
    // zz\x7Funused is looked for as "zz \x7F unused". The escape is four characters long.
    if (const std::size_t at = keyword.find("\\x"); at != std::string::npos) {
      keyword = keyword.substr(0, at) + " " + keyword.substr(at, 4) + " " + keyword.substr(at + 4);
    }
    shows(keyword + " line " + row[0]);
  }
  // Code page 850's letters read as letters in the browser.
  shows(
      "Gr\xC3\xB6\xC3\x9F"
      "e line 18");
  // The blanks on both sides make the word and its count match whole: a count of 12 would not pass
  // for 1.
  shows(" pr\xC3\xA9vision 1 ");
  const Rows words = testing::tsv_table(report.out, "word\tcount");
  // Without rows the loop below would check nothing and still pass.
  ASSERT_FALSE(words.empty());
  for (const auto& row : words) shows(" " + row[0] + " " + row[1] + " ");
  const Rows long_labels = testing::tsv_table(report.out, "file\trecord\tcell\tlength\tlimit");
  ASSERT_EQ(long_labels.size(), 1u);
  const auto& label = long_labels[0];
  // The last figure is not in the table: the page works out by how much the label exceeds its
  // limit, length less limit.
  shows(label[0] + " " + label[1] + " " + label[2] + " " + label[3] + " " + label[4] + " " +
        std::to_string(std::stoul(label[3]) - std::stoul(label[4])));
}

}  // namespace
}  // namespace keyswap
