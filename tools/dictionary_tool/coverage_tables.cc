/*
 * Writes the coverage report as five tables, aligned for a person or tab-separated for a program.
 * write_coverage sets up the decoders and the entry order, the table builders turn parts of the
 * coverage into rows of finished strings, and write_table measures and prints them. Fields are
 * decoded and grouped before they reach a Table, so widths are taken from the text as shown. The
 * dictionary's entries are split between two tables: those with replacements in one, those at 0 in
 * the other.
 */
#include "dictionary_tool/coverage.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/input_files.h"

namespace keyswap {

namespace {

// How the report writes what it shows: names and counted words (UTF-8) and
// the dictionaries' keywords in the reader's set, control bytes and the
// backslash escaped so that every entry stays on its line and in its
// column; figures grouped for a person, plain in tab-separated tables.
struct ReportText {
  ShownText names;
  ShownText keywords;
  Reader reader;
  bool tsv = false;

  std::string name(std::string_view bytes) const { return shown_line(names, bytes); }
  std::string keyword(std::string_view bytes) const { return shown_line(keywords, bytes); }
  std::string number(std::uint64_t value) const {
    return tsv ? std::to_string(value) : grouped(value, reader);
  }
};
// A table of rows of fields, written aligned (numbers to the right) or
// tab-separated.
struct Table {
  // Written in the aligned form alone; a tab-separated table starts with its header.
  std::string title;
  std::vector<std::string> header;
  // header, numeric and each row run in parallel, one element per column. write_table reads row[i]
  // for each header field, so a shorter row would be read past its end.
  std::vector<bool> numeric;
  std::vector<std::vector<std::string>> rows;
};

// How many columns a field takes: its characters, in UTF-8 those bytes
// that begin one.
std::size_t width_of(std::string_view field, bool utf8) {
  if (!utf8) return field.size();
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "für" has 4 bytes but
  // takes 3 columns.
  return static_cast<std::size_t>(std::count_if(field.begin(), field.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void write_row(std::FILE* out, const Table& table, const std::vector<std::string>& fields,
               const std::vector<std::size_t>& widths, bool tsv, bool utf8) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (tsv) {
      if (i > 0) line += '\t';
      line += fields[i];
      continue;
    }
    line += "  ";
    const std::size_t width = width_of(fields[i], utf8);
    // In a number column 6 wide, "12" gets 4 spaces in front, after the two that separate columns.
    // The comparison keeps the unsigned subtraction from wrapping.
    const std::size_t pad = widths[i] > width ? widths[i] - width : 0;
    // A text field at the end of a line is not padded, which keeps trailing spaces out of the
    // output.
    const bool last = i + 1 == fields.size();
    if (table.numeric[i]) line.append(pad, ' ');
    line += fields[i];
    if (!table.numeric[i] && !last) line.append(pad, ' ');
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
}

void write_table(std::FILE* out, const Table& table, bool tsv, bool utf8, bool first) {
  if (!first) std::fputc('\n', out);
  std::vector<std::size_t> widths(table.header.size());
  if (!tsv) {
    std::fprintf(out, "%s\n", table.title.c_str());
    // The headers are plain ASCII, so their size is their width. In the tab-separated form the
    // widths stay 0 and write_row does not read them.
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = table.header[i].size();
    for (const auto& row : table.rows) {
      for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = std::max(widths[i], width_of(row[i], utf8));
    }
  }
  write_row(out, table, table.header, widths, tsv, utf8);
  for (const auto& row : table.rows) write_row(out, table, row, widths, tsv, utf8);
  // An empty tab-separated table is just its header line, so a program never meets a row that is
  // not data.
  if (!tsv && table.rows.empty()) std::fputs("  (none)\n", out);
}

Table files_table(const Coverage& coverage, const ReportText& report) {
  Table table{"Labels seen and changed, per file (lines for text files)",
              {"file", "labels", "changed", "replacements", "left", "state"},
              {false, true, true, true, true, false},
              {}};
  // The sums are kept in a FileCoverage so that file_state can judge the whole as it does a single
  // file.
  FileCoverage total;
  for (const FileCoverage& file : coverage.files) {
    // A file that failed before a text was counted gets no row. One cut short later keeps its row,
    // and its counts go into the total.
    if (!file.fault.empty() && file.texts == 0) continue;
    table.rows.push_back({report.name(file.name), report.number(file.texts),
                          report.number(file.changed), report.number(file.replacements),
                          report.number(file.left), file_state_text(file_state(file))});
    total.texts += file.texts;
    total.changed += file.changed;
    total.replacements += file.replacements;
    total.left += file.left;
  }
  table.rows.push_back({"total", report.number(total.texts), report.number(total.changed),
                        report.number(total.replacements), report.number(total.left),
                        file_state_text(file_state(total))});
  return table;
}

// Entries in dictionary-line order.
std::vector<std::size_t> entries_by_line(const NumberedDictionary& numbered) {
  std::vector<std::size_t> order(numbered.line_of_entry.size());
  for (std::size_t entry = 0; entry < order.size(); ++entry) order[entry] = entry;
  std::sort(order.begin(), order.end(), [&numbered](std::size_t a, std::size_t b) {
    return numbered.line_of_entry[a] < numbered.line_of_entry[b];
  });
  return order;
}

Table keywords_table(const Coverage& coverage, const NumberedDictionary& numbered,
                     const std::vector<std::size_t>& order, const ReportText& report) {
  Table table{"Replacements per keyword", {"line", "keyword", "replaced"}, {true, false, true}, {}};
  for (std::size_t entry : order) {
    if (coverage.replaced[entry] == 0) continue;
    table.rows.push_back({report.number(numbered.line_of_entry[entry]),
                          report.keyword(keyword_as_written(numbered, entry)),
                          report.number(coverage.replaced[entry])});
  }
  return table;
}

Table unused_table(const Coverage& coverage, const NumberedDictionary& numbered,
                   const std::vector<std::size_t>& order, const ReportText& report) {
  Table table{"Keywords never used", {"line", "keyword"}, {true, false}, {}};
  for (std::size_t entry : order) {
    if (coverage.replaced[entry] != 0) continue;
    table.rows.push_back({report.number(numbered.line_of_entry[entry]),
                          report.keyword(keyword_as_written(numbered, entry))});
  }
  return table;
}

Table words_table(Coverage& coverage, const ReportText& report) {
  Table table{
      "Words no keyword covered, most frequent first", {"word", "count"}, {false, true}, {}};
  for (const auto& [word, count] : words_by_frequency(coverage.uncovered)) {
    table.rows.push_back({report.name(word), report.number(count)});
  }
  return table;
}

Table long_labels_table(const Coverage& coverage, const ReportText& report) {
  Table table{"Translated labels longer than their worksheet allows",
              {"file", "record", "cell", "length", "limit"},
              {false, true, false, true, true},
              {}};
  for (const LongLabel& label : coverage.long_labels) {
    // The index is into coverage.files, not into the rows of the files table, which can leave
    // files out.
    table.rows.push_back({report.name(coverage.files[label.file].name),
                          report.number(label.place.record), cell_name(label.place),
                          report.number(label.length), report.number(label.limit)});
  }
  return table;
}

}  // namespace

std::vector<std::size_t> entries_in_line_order(const NumberedDictionary& numbered) {
  return entries_by_line(numbered);
}

void write_coverage(std::FILE* out, Coverage& coverage, const NumberedDictionary& numbered,
                    bool tsv, const Reader& reader) {
  // Tab-separated output is in UTF-8 whatever the reader's set, so its encoding does not depend on
  // who runs the tool.
  const std::string charset = tsv ? "UTF-8" : reader.charset;
  const ReportText report{shown_text(CodePage::none, charset),
                          shown_text(dictionary_page(coverage), charset), reader, tsv};
  const std::vector<std::size_t> order = entries_by_line(numbered);
  // Both decoders are made for the same charset, so names alone can tell whether widths count
  // characters or bytes.
  const bool utf8 = report.names.utf8_reader;
  // Only the first table goes without an empty line before it. The tab-separated form has no
  // titles, so a program has the headers and the order of these calls to tell the tables apart.
  write_table(out, files_table(coverage, report), tsv, utf8, true);
  write_table(out, keywords_table(coverage, numbered, order, report), tsv, utf8, false);
  write_table(out, unused_table(coverage, numbered, order, report), tsv, utf8, false);
  write_table(out, words_table(coverage, report), tsv, utf8, false);
  write_table(out, long_labels_table(coverage, report), tsv, utf8, false);
}

}  // namespace keyswap
