/*
 * Builds the coverage report as a single HTML string with its style and script inline.
 * coverage_html first gathers what the sections share: the two decoders, the entries in line
 * order, the sorted words and the totals. The section writers then append to the same page string,
 * so the order of the calls is the order on the page. File names, faults, keywords and words pass
 * through escaped or path_text before they are appended, while fixed markup and formatted figures
 * go in as they are. The script finds its elements by the ids and classes that write_files and
 * write_file_item emit.
 */
#include "dictionary_tool/coverage_html.h"

#include <algorithm>
#include <cinttypes>
#include <string_view>

#include "dictionary_tool/code_page.h"
#include "dictionary_tool/input_files.h"

namespace keyswap {

namespace {

// The colours are custom properties, so the dark scheme only has to redefine them. The classes
// state-done, state-part and state-none are put together in write_file_item and must keep
// matching; their borders differ too (solid, dashed, dotted), so the state does not rest on colour
// alone. A file's name, state and bar fill the three grid columns of one row, and the figures are
// set to column 3 to stand under the bar.
constexpr std::string_view STYLE = R"(
:root { --ink: #1b1f24; --paper: #ffffff; --muted: #59636e; --line: #8c959f;
  --done: #1a7f37; --part: #9a6700; --none: #6e7781; --fill: #0969da; --left: #eaeef2; }
@media (prefers-color-scheme: dark) {
  :root { --ink: #e6edf3; --paper: #0d1117; --muted: #9198a1; --line: #6e7681;
    --done: #3fb950; --part: #d29922; --none: #9198a1; --fill: #4493f8; --left: #21262d; } }
* { box-sizing: border-box; }
body { margin: 0; font: 1rem/1.5 system-ui, sans-serif; color: var(--ink); background: var(--paper); }
main { max-width: 72rem; margin: 0 auto; padding: 1rem; }
h1 { font-size: 1.6rem; margin: 0 0 .5rem; }
h2 { font-size: 1.25rem; margin: 2rem 0 .5rem; border-bottom: 1px solid var(--line); }
.skip { position: absolute; left: -999rem; }
.skip:focus { left: 1rem; top: 1rem; background: var(--paper); padding: .5rem; z-index: 1; }
:focus-visible { outline: 3px solid var(--fill); outline-offset: 2px; }
.summary { display: grid; grid-template-columns: repeat(auto-fit, minmax(9rem, 1fr)); gap: .5rem;
  margin: 0; }
.summary div { border: 1px solid var(--line); border-radius: .4rem; padding: .5rem .75rem; }
.summary dt { color: var(--muted); font-size: .9rem; }
.summary dd { margin: 0; font-size: 1.3rem; font-weight: 600; }
.sorting { display: flex; flex-wrap: wrap; gap: .5rem; margin: .5rem 0; }
.sorting button { font: inherit; padding: .4rem .9rem; border: 2px solid var(--fill);
  border-radius: .4rem; background: var(--paper); color: var(--ink); cursor: pointer; }
.sorting button[aria-pressed="true"] { background: var(--fill); color: var(--paper); }
.sorting button[aria-pressed="true"]::before { content: "\2713  "; }
.files { list-style: none; margin: 0; padding: 0; }
.file { display: grid; grid-template-columns: minmax(8rem, 16rem) 8.5rem 1fr; gap: .25rem 1rem;
  align-items: center; padding: .5rem 0; border-bottom: 1px solid var(--left); }
.file-name { font-family: ui-monospace, monospace; overflow-wrap: normal; word-break: normal; }
.folder { margin: 1rem 0 0; }
.folder h3 { font-size: 1rem; margin: 0; font-family: ui-monospace, monospace; color: var(--muted); }
.filter { display: flex; flex-wrap: wrap; align-items: center; gap: .5rem; margin: .5rem 0; }
.filter input { font: inherit; padding: .3rem .5rem; border: 2px solid var(--line);
  border-radius: .4rem; background: var(--paper); color: var(--ink); min-width: 16rem; }
.state { font-size: .85rem; font-weight: 600; padding: .1rem .5rem; border-radius: 1rem;
  border: 2px solid currentColor; justify-self: start; }
.state-done .state { color: var(--done); }
.state-part .state { color: var(--part); border-style: dashed; }
.state-none .state { color: var(--none); border-style: dotted; }
.bar { height: 1.1rem; border: 1px solid var(--line); background: var(--left); border-radius: .2rem;
  overflow: hidden; }
.bar span { display: block; height: 100%; background: var(--fill);
  background-image: repeating-linear-gradient(45deg, transparent 0 .35rem,
    rgba(255, 255, 255, .35) .35rem .7rem); }
.figures { grid-column: 3; color: var(--muted); font-size: .9rem; }
.fault { color: var(--part); }
.fault::before { content: "\26A0  "; }
.scroll { overflow-x: auto; max-height: 32rem; overflow-y: auto; border: 1px solid var(--left); }
table { border-collapse: collapse; width: 100%; }
caption { text-align: left; color: var(--muted); padding: .25rem 0; }
th, td { text-align: left; padding: .25rem .75rem; border-bottom: 1px solid var(--left); }
th { position: sticky; top: 0; background: var(--paper); }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; }
.term { font-family: ui-monospace, monospace; }
.byte { border: 1px dashed var(--part); border-radius: .2rem; padding: 0 .1rem; }
.over::before { content: "\25B2  "; }
.keywords { columns: 14rem auto; padding-left: 1.25rem; }
.line { color: var(--muted); font-size: .85rem; }
@media (max-width: 40rem) {
  main { padding: .75rem; }
  .file { grid-template-columns: 1fr auto; }
  .bar, .figures { grid-column: 1 / -1; }
}
)";

// Sorts the files of each folder by what is left when the page opens; the
// buttons sort them again, and the filter box shows only the files whose
// path holds what it says (case aside). Without a script the files stay in
// the order given, every one shown.
constexpr std::string_view SCRIPT = R"(
(function () {
  var list = document.getElementById('file-list');
  var status = document.getElementById('sort-status');
  var buttons = document.querySelectorAll('#sorting button');
  var filter = document.getElementById('file-filter');
  var shown = document.getElementById('filter-status');
  function byName(a, b) {
    return a.dataset.name < b.dataset.name ? -1 : a.dataset.name > b.dataset.name ? 1 : 0;
  }
  function sortBy(key) {
    list.querySelectorAll('ol.files').forEach(function (files) {
      var items = Array.prototype.slice.call(files.children);
      items.sort(function (a, b) {
        var more = key === 'left' ? Number(b.dataset.left) - Number(a.dataset.left) : 0;
        return more !== 0 ? more : byName(a, b);
      });
      items.forEach(function (item) { files.appendChild(item); });
    });
    list.dataset.sorted = key;
    buttons.forEach(function (button) {
      button.setAttribute('aria-pressed', String(button.dataset.sort === key));
    });
    status.textContent = key === 'left' ? 'Sorted by labels left, most first.' : 'Sorted by name.';
  }
  function applyFilter() {
    var wanted = filter.value.toLowerCase();
    var count = 0;
    var total = 0;
    list.querySelectorAll('.folder').forEach(function (folder) {
      var any = false;
      folder.querySelectorAll('li.file').forEach(function (item) {
        var match = item.dataset.name.toLowerCase().indexOf(wanted) !== -1;
        item.hidden = !match;
        any = any || match;
        total += 1;
        if (match) count += 1;
      });
      folder.hidden = !any;
    });
    shown.textContent = count + ' of ' + total + ' files shown.';
  }
  buttons.forEach(function (button) {
    button.addEventListener('click', function () { sortBy(button.dataset.sort); });
  });
  filter.addEventListener('input', applyFilter);
  document.getElementById('sorting').hidden = false;
  document.getElementById('filtering').hidden = false;
  sortBy('left');
  applyFilter();
})();
)";

void append_html_text(std::string& text, std::string_view piece) {
  // Both quote characters are replaced too, so the result fits into a quoted attribute value as
  // well as between tags. The bytes of a UTF-8 character beyond ASCII match no case and pass
  // through unchanged.
  for (char c : piece) {
    switch (c) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      case '\'': text += "&#39;"; break;
      default: text += c;
    }
  }
}

// Bytes as page text, decoded through `shown`: a byte with no character,
// and every control byte, as \xHH (in a span marking it as a byte, outside
// attributes). On the page the marked bytes stand out, so a backslash is
// shown once.
std::string escaped(const ShownText& shown, std::string_view bytes, bool attribute = false) {
  std::string text;
  // The callback gets the text in pieces, with byte set where a piece stands for a raw byte. In an
  // attribute such a piece goes in bare, since a span there would be read as part of the value and
  // its quotes would end it.
  for_each_shown_piece(shown, bytes, [&text, attribute](std::string_view piece, bool byte) {
    if (!byte) {
      // This holds for attributes too, so data-name and the visible path write a backslash alike
      // and the filter finds what the reader sees.
      append_html_text(text, piece == "\\\\" ? std::string_view("\\") : piece);
    } else if (attribute) {
      text += piece;
    } else {
      text.append("<span class=\"byte\" title=\"a byte that is not a character here\">")
          .append(piece)
          .append("</span>");
    }
  });
  return text;
}

// A path as page text that a line may break after each '/' and nowhere
// else.
std::string path_text(const ShownText& shown, std::string_view path) {
  std::string text;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string_view::npos;
       start = slash + 1) {
    // Each round takes the text up to and including the next slash: "de/menu/a.wk1" gives "de/"
    // and "menu/", each followed by a break point, and "a.wk1" is added after the loop. Cutting at
    // an ASCII slash never splits a UTF-8 character, so the pieces can be escaped one by one.
    text.append(escaped(shown, path.substr(start, slash + 1 - start))).append("<wbr>");
  }
  return text + escaped(shown, path.substr(start));
}

// What the page needs to show text and figures.
struct PageText {
  // The members are filled by position in coverage_html. names and keywords have the same type, so
  // swapping them would still compile and decode both with the wrong code page.
  ShownText names;     // file names, counted words, faults: UTF-8
  ShownText keywords;  // the dictionaries' code page
  Reader reader;
  std::string number(std::uint64_t value) const { return grouped(value, reader); }
};

std::string percent(std::uint64_t part, std::uint64_t whole) {
  // Without texts there is nothing to divide by; the file gets an empty bar.
  if (whole == 0) return "0";
  // Rounds to the nearest tenth in whole numbers: 2 of 3 gives (2000 + 1) / 3 = 667, written as
  // 66.7.
  const std::uint64_t tenths = (part * 1000 + whole / 2) / whole;
  // The decimal point is fixed, whatever the reader's way of writing figures, because
  // write_file_item also puts this text into a CSS width, where a decimal comma would not parse.
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Sums over the files that write_files lists, with figures from the dictionary entries and the
// word counts. It must be complete before the first section is written, since the summary opens
// the page.
struct Totals {
  std::uint64_t files = 0;
  std::uint64_t texts = 0;
  std::uint64_t changed = 0;
  std::uint64_t replacements = 0;
  std::uint64_t left = 0;
  std::uint64_t keywords = 0;
  std::uint64_t keywords_used = 0;
  std::uint64_t distinct_words = 0;
  std::uint64_t words = 0;
};

// term and value are appended without escaping. That lets a caller pass an entity, as the
// percentage does for its no-break space, but text taken from an input must be escaped before it
// comes here.
void summary_item(std::string& page, std::string_view term, const std::string& value) {
  page.append("<div><dt>").append(term).append("</dt><dd>").append(value).append("</dd></div>\n");
}

void write_summary(std::string& page, const Coverage& coverage, const Totals& totals,
                   const PageText& shown) {
  const auto number = [&shown](std::uint64_t value) { return shown.number(value); };
  page += "<section aria-labelledby=\"summary-title\">\n<h2 id=\"summary-title\">Summary</h2>\n";
  page += "<dl class=\"summary\">\n";
  summary_item(page, "Files", number(totals.files));
  summary_item(page, "Labels seen", number(totals.texts));
  // The share is of all labels seen, so it can be lower than changed_percent, which divides by the
  // labels with anything to translate: 30 changed of 60 to translate among 120 seen is 25.0 here
  // and 50 there.
  summary_item(page, "Labels changed",
               number(totals.changed) + " (" + percent(totals.changed, totals.texts) + "&nbsp;%)");
  summary_item(page, "Labels left", number(totals.left));
  summary_item(page, "Replacements", number(totals.replacements));
  summary_item(page, "Keywords used",
               number(totals.keywords_used) + " of " + number(totals.keywords));
  summary_item(page, "Words untranslated",
               number(totals.distinct_words) + " words, " + number(totals.words) + " times");
  summary_item(page, "Labels over their limit", number(coverage.long_labels.size()));
  page +=
      "</dl>\n<p>Lines of text files count as labels. A label is left while it holds a word "
      "no keyword covered; numbers and cell references are no such words.</p>\n";
  // Goes through all files, even those the file list and the totals leave out for having no texts,
  // so a file that could not be read at all is still named on the page with its reason.
  for (const FileCoverage& file : coverage.files) {
    if (file.fault.empty()) continue;
    page.append("<p class=\"fault\"><span class=\"term\">")
        .append(path_text(shown.names, file.name))
        .append("</span>: ")
        .append(escaped(shown.names, file.fault))
        .append("</p>\n");
  }
  page += "</section>\n";
}

void write_file_item(std::string& page, const FileCoverage& file, const PageText& shown) {
  const FileState state = file_state(file);
  const char* state_class = state == FileState::nothing_left  ? "done"
                            : state == FileState::partly_done ? "part"
                                                              : "none";
  std::string state_text = file_state_text(state);
  // Needs a lowercase ASCII letter in front, which the three state texts have: 'n' - 'a' + 'A' is
  // 'N'.
  state_text[0] = static_cast<char>(state_text[0] - 'a' + 'A');
  const std::string figures = shown.number(file.changed) + " of " + shown.number(file.texts) +
                              " labels changed, " + shown.number(file.left) + " left, " +
                              shown.number(file.replacements) +
                              (file.replacements == 1 ? " replacement" : " replacements");
  // data-name and data-left feed the script. data-left is written with std::to_string, not
  // shown.number, because the script passes it to Number(): a grouped figure such as 1,234 would
  // become NaN and spoil the sort. The bar's width and its spoken label come from the same percent
  // call, so they agree.
  page.append("<li class=\"file state-")
      .append(state_class)
      .append("\" data-name=\"")
      .append(escaped(shown.names, file.name, true))
      .append("\" data-left=\"")
      .append(std::to_string(file.left))
      .append("\">\n<span class=\"file-name\">")
      .append(path_text(shown.names, file.name))
      .append("</span>\n<span class=\"state\">")
      .append(state_text)
      .append("</span>\n<div class=\"bar\" role=\"img\" aria-label=\"")
      .append(percent(file.changed, file.texts))
      .append("&nbsp;% changed\"><span style=\"width: ")
      .append(percent(file.changed, file.texts))
      .append("%\"></span></div>\n<span class=\"figures\">")
      .append(figures)
      .append("</span>\n</li>\n");
}

// The folder a file's name puts it in, with its '/' ("" for none).
std::string folder_of(const FileCoverage& file) {
  const std::string name = input_file_name(file.name);
  const std::size_t slash = name.rfind('/');
  // Keeps the part up to and including the last slash: "de/menu/a.wk1" gives "de/menu/", and
  // "a.wk1" gives an empty string. write_files compares these texts exactly, so two spellings of
  // one folder that still differ here make two groups.
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

void write_files(std::string& page, const Coverage& coverage, const PageText& shown) {
  // The sorting and filter boxes start hidden, and the script shows them once their handlers are
  // set, so a browser without scripts offers no dead controls. The ids and data-sort values
  // written here are the ones the script looks up, so a change to one of them has to be made in
  // both places.
  page +=
      "<section aria-labelledby=\"files-title\" id=\"files\">\n"
      "<h2 id=\"files-title\">Files</h2>\n"
      "<div class=\"sorting\" id=\"sorting\" role=\"group\" aria-label=\"Sort the files\" "
      "hidden>\n"
      "<button type=\"button\" data-sort=\"name\" aria-pressed=\"false\">Sort by name</button>\n"
      "<button type=\"button\" data-sort=\"left\" aria-pressed=\"false\">Sort by labels "
      "left</button>\n"
      "</div>\n<p id=\"sort-status\" role=\"status\">In the order given.</p>\n"
      "<div class=\"filter\" id=\"filtering\" hidden>\n"
      "<label for=\"file-filter\">Show the files whose path holds</label>\n"
      "<input type=\"search\" id=\"file-filter\" autocomplete=\"off\">\n"
      "<span id=\"filter-status\" role=\"status\"></span>\n</div>\n"
      "<div id=\"file-list\">\n";
  // Each folder once, where its first file stands; its files in the order
  // given.
  std::vector<std::string> folders;
  // Runs parallel to folders: files[i] holds the files of folders[i], so the two must grow
  // together. The pointers reach into coverage.files, which must not change before the items are
  // written.
  std::vector<std::vector<const FileCoverage*>> files;
  for (const FileCoverage& file : coverage.files) {
    // A file that failed before a text was counted has no figures to show. One that failed later
    // has texts above 0 and stays listed with what was counted.
    if (!file.fault.empty() && file.texts == 0) continue;
    const std::string folder = folder_of(file);
    auto at = std::find(folders.begin(), folders.end(), folder);
    if (at == folders.end()) {
      folders.push_back(folder);
      files.emplace_back();
      // push_back may have moved the vector's storage, which leaves the old iterator invalid, so
      // it is set anew to the folder just added.
      at = folders.end() - 1;
    }
    files[static_cast<std::size_t>(at - folders.begin())].push_back(&file);
  }
  for (std::size_t i = 0; i < folders.size(); ++i) {
    page.append("<section class=\"folder\">\n<h3>")
        .append(folders[i].empty() ? std::string("Current folder")
                                   : path_text(shown.names, folders[i]))
        .append("</h3>\n<ol class=\"files\">\n");
    // This order is what a reader without scripts sees. The script moves items only within their
    // own list, so the folders keep their places however the files are sorted.
    for (const FileCoverage* file : files[i]) write_file_item(page, *file, shown);
    page += "</ol>\n</section>\n";
  }
  page += "</div>\n</section>\n";
}

void write_unused(std::string& page, const Coverage& coverage, const NumberedDictionary& numbered,
                  const std::vector<std::size_t>& order, const PageText& shown) {
  page += "<section aria-labelledby=\"unused-title\">\n";
  page += "<h2 id=\"unused-title\">Keywords never used</h2>\n";
  // The items are gathered first, so that an empty result can become a sentence instead of an
  // empty list.
  std::string items;
  for (std::size_t entry : order) {
    // order holds entry numbers sorted by line. coverage.replaced and numbered.line_of_entry are
    // both indexed by entry, so both must cover the same dictionary.
    if (coverage.replaced[entry] != 0) continue;
    items.append("<li><span class=\"term\">")
        .append(escaped(shown.keywords, keyword_as_written(numbered, entry)))
        .append("</span> <span class=\"line\">line ")
        .append(shown.number(numbered.line_of_entry[entry]))
        .append("</span></li>\n");
  }
  if (items.empty()) {
    page += "<p>None: every keyword was used.</p>\n";
  } else {
    page.append("<ul class=\"keywords\">\n").append(items).append("</ul>\n");
  }
  page += "</section>\n";
}

void write_words(std::string& page, const std::vector<std::pair<std::string, std::uint64_t>>& words,
                 const PageText& shown) {
  page += "<section aria-labelledby=\"words-title\">\n";
  page += "<h2 id=\"words-title\">Words no keyword covered</h2>\n";
  if (words.empty()) {
    page += "<p>None: a keyword covered every word.</p>\n</section>\n";
    return;
  }
  // The scrolling box takes the keyboard focus through its tabindex, so it can be scrolled without
  // a mouse, and its role and label tell a screen reader what has been reached.
  page +=
      "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-labelledby=\"words-title\">\n"
      "<table id=\"words\">\n<caption>Most frequent first</caption>\n"
      "<thead><tr><th scope=\"col\">Word</th><th scope=\"col\" "
      "class=\"number\">Count</th></tr></thead>\n<tbody>\n";
  // The rows keep the order they come in, and the caption relies on words_by_frequency having
  // sorted them. Counted words are in UTF-8, so they are shown through names and not through the
  // dictionaries' code page.
  for (const auto& [word, count] : words) {
    page.append("<tr><td class=\"term\">")
        .append(escaped(shown.names, word))
        .append("</td><td class=\"number\">")
        .append(shown.number(count))
        .append("</td></tr>\n");
  }
  page += "</tbody>\n</table>\n</div>\n</section>\n";
}

void write_long_labels(std::string& page, const Coverage& coverage, const PageText& shown) {
  const auto number = [&shown](std::uint64_t value) { return shown.number(value); };
  page += "<section aria-labelledby=\"long-title\">\n";
  page += "<h2 id=\"long-title\">Labels longer than their worksheet allows</h2>\n";
  if (coverage.long_labels.empty()) {
    page += "<p>None: every translated label fits.</p>\n</section>\n";
    return;
  }
  page +=
      "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-labelledby=\"long-title\">\n"
      "<table id=\"long-labels\">\n<thead><tr><th scope=\"col\">File</th>"
      "<th scope=\"col\" class=\"number\">Record</th><th scope=\"col\">Cell</th>"
      "<th scope=\"col\" class=\"number\">Length</th><th scope=\"col\" class=\"number\">Limit</th>"
      "<th scope=\"col\" class=\"number\">Over by</th></tr></thead>\n<tbody>\n";
  // label.file indexes coverage.files itself, not the list on the page, which can leave files out.
  // The vector must not be reordered or shortened once labels have been recorded.
  for (const LongLabel& label : coverage.long_labels) {
    // The last column is an unsigned difference: 250 against a limit of 240 is 10 over, but a
    // length below its limit would wrap to a huge number. The list may therefore hold only labels
    // that are past their limit.
    page.append("<tr><td class=\"term\">")
        .append(path_text(shown.names, coverage.files[label.file].name))
        .append("</td><td class=\"number\">")
        .append(number(label.place.record))
        .append("</td><td>")
        .append(escaped(shown.names, cell_name(label.place)))
        .append("</td><td class=\"number\">")
        .append(number(label.length))
        .append("</td><td class=\"number\">")
        .append(number(label.limit))
        .append("</td><td class=\"number over\">")
        .append(number(label.length - label.limit))
        .append("</td></tr>\n");
  }
  page += "</tbody>\n</table>\n</div>\n</section>\n";
}

}  // namespace

std::string coverage_html(Coverage& coverage, const NumberedDictionary& numbered,
                          const Reader& reader) {
  // The page declares UTF-8, so both decoders are given that set instead of reader.charset. Names
  // are UTF-8 already, hence CodePage::none; keywords are decoded from the dictionaries' page.
  const PageText shown{shown_text(CodePage::none, "UTF-8"),
                       shown_text(dictionary_page(coverage), "UTF-8"), reader};
  const std::vector<std::size_t> order = entries_in_line_order(numbered);
  // Fetched once for both the word totals and the table, so the summary and the rows agree.
  const auto words = words_by_frequency(coverage.uncovered);
  Totals totals;
  for (const FileCoverage& file : coverage.files) {
    // The same test as in write_files, so that the summary counts exactly the files listed below
    // it. A change to one has to be made to the other.
    if (!file.fault.empty() && file.texts == 0) continue;
    ++totals.files;
    totals.texts += file.texts;
    totals.changed += file.changed;
    totals.replacements += file.replacements;
    totals.left += file.left;
  }
  totals.keywords = coverage.replaced.size();
  // An entry counts as used from its first replacement. write_unused lists those at 0, so its list
  // has as many items as keywords less keywords_used.
  totals.keywords_used = static_cast<std::uint64_t>(std::count_if(
      coverage.replaced.begin(), coverage.replaced.end(), [](std::uint64_t n) { return n > 0; }));
  // Two figures from one list: with one word seen 3 times and another once, distinct_words is 2
  // and words is 4.
  totals.distinct_words = words.size();
  for (const auto& word : words) totals.words += word.second;

  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Dictionary coverage</title>\n<style>";
  page.append(STYLE).append("</style>\n</head>\n<body>\n");
  // The link leads to the id that write_files gives its section; the style keeps it off the screen
  // until it has the focus.
  page += "<a class=\"skip\" href=\"#files\">Skip to the files</a>\n<main>\n";
  page += "<h1>Dictionary coverage</h1>\n";
  write_summary(page, coverage, totals, shown);
  write_files(page, coverage, shown);
  write_unused(page, coverage, numbered, order, shown);
  write_words(page, words, shown);
  write_long_labels(page, coverage, shown);
  // The script comes after the whole of the main part because it runs as soon as it is read and
  // looks up its elements at once; in the head it would find none of them. STYLE and SCRIPT go in
  // unescaped, so neither may contain the closing tag of its own element.
  page.append("</main>\n<script>").append(SCRIPT).append("</script>\n</body>\n</html>\n");
  return page;
}

}  // namespace keyswap
