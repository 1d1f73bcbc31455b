#include "dictionary_tool/coverage.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string_view>

#include "dictionary_tool/input_files.h"
#include "dictionary_tool/word_scan.h"
#include "search/substitute.h"
#include "worksheet/charset.h"

namespace keyswap {

namespace {

// Counts the replacements made; an occurrence of a keyword that has no
// replacement line is left as it stands, so it counts as none.
// `left` is set when the text holds an untranslated word.
std::uint64_t tally_text(Coverage& coverage, const Dictionary& dictionary,
                         const TranslatedText& text, bool& left) {
  std::uint64_t made = 0;
  for (const Replacement& replacement : text.replacements) {
    if (dictionary.entries[replacement.entry].keeps_occurrence) continue;
    ++coverage.replaced[replacement.entry];
    ++made;
  }
  if (count_uncovered_words(coverage, dictionary, text)) left = true;
  return made;
}

void note_long_label(Coverage& coverage, const InputWalk& walk, const TranslatedText& text) {
  if (walk.text_file || text.after.size() <= walk.settings.max_label_length) return;
  coverage.long_labels.push_back(LongLabel{coverage.files.size() - 1,
                                           text.number,
                                           {},
                                           text.after.size(),
                                           walk.settings.max_label_length});
}

// The long labels of the file just walked get their records and cells from
// a second pass over its headers.
void number_long_labels(Coverage& coverage, InputWalk& walk) {
  const std::size_t file = coverage.files.size() - 1;
  std::vector<std::uint64_t> ordinals;
  for (const LongLabel& label : coverage.long_labels) {
    if (label.file == file) ordinals.push_back(label.label);
  }
  if (ordinals.empty()) return;
  const std::vector<LabelPlace> places =
      label_places(walk.in.get(), walk.settings.label_record_type, ordinals);
  std::size_t next = 0;
  for (LongLabel& label : coverage.long_labels) {
    if (label.file == file && next < places.size()) label.place = places[next++];
  }
}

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
  std::string title;
  std::vector<std::string> header;
  std::vector<bool> numeric;
  std::vector<std::vector<std::string>> rows;
};

// How many columns a field takes: its characters, in UTF-8 those bytes
// that begin one.
std::size_t width_of(std::string_view field, bool utf8) {
  if (!utf8) return field.size();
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
    const std::size_t pad = widths[i] > width ? widths[i] - width : 0;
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
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = table.header[i].size();
    for (const auto& row : table.rows) {
      for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = std::max(widths[i], width_of(row[i], utf8));
    }
  }
  write_row(out, table, table.header, widths, tsv, utf8);
  for (const auto& row : table.rows) write_row(out, table, row, widths, tsv, utf8);
  if (!tsv && table.rows.empty()) std::fputs("  (none)\n", out);
}

Table files_table(const Coverage& coverage, const ReportText& report) {
  Table table{"Labels seen and changed, per file (lines for text files)",
              {"file", "labels", "changed", "replacements", "left", "state"},
              {false, true, true, true, true, false},
              {}};
  FileCoverage total;
  for (const FileCoverage& file : coverage.files) {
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
    table.rows.push_back({report.name(coverage.files[label.file].name),
                          report.number(label.place.record), cell_name(label.place),
                          report.number(label.length), report.number(label.limit)});
  }
  return table;
}

// Counts a word of more than LONGEST_COUNTED_WORD bytes by its first ones.
void count_long_word(WordCounts& counts, std::string_view word) {
  if (word.size() <= LONGEST_COUNTED_WORD) {
    count_word(counts, word);
    return;
  }
  std::string shortened(word.substr(0, LONGEST_COUNTED_WORD));
  shortened += "...";
  count_word(counts, shortened);
}

// Counts the word of `length` bytes at `at` in the scanned `text`; one of
// more than LONGEST_COUNTED_WORD bytes is counted by its first ones.
void count_scanned_word(WordCounts& counts, std::string_view text, std::size_t at,
                        std::size_t length) {
  if (length <= LONGEST_COUNTED_WORD) {
    count_padded_word(counts, text.data() + at, length);
    return;
  }
  count_long_word(counts, text.substr(at, length));
}

void carry_word(CarriedWord& carried, std::string_view word, bool covered) {
  carried.held = true;
  carried.covered = carried.covered || covered;
  const std::size_t room =
      LONGEST_COUNTED_WORD + 1 - std::min(carried.bytes.size(), LONGEST_COUNTED_WORD + 1);
  carried.bytes.append(word.substr(0, room));
}

// Asked of every text: eight bytes at a time.
bool has_high_byte(std::string_view bytes) {
  std::size_t at = 0;
  std::uint64_t high = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes.data() + at, 8);
    high |= eight;
  }
  for (; at < bytes.size(); ++at) high |= static_cast<unsigned char>(bytes[at]);
  return (high & 0x8080808080808080ULL) != 0;
}

// Counts a word found in a text of the file being walked: one with
// letters beyond ASCII by its small UTF-8 form.
void count_text_word(Coverage& coverage, std::string_view text, std::size_t at,
                     std::size_t length) {
  const std::string_view word = text.substr(at, length);
  if (coverage.high_text && coverage.letters != nullptr && has_high_byte(word)) {
    counted_form(*coverage.letters, word, coverage.form);
    count_long_word(coverage.uncovered, coverage.form);
    return;
  }
  count_scanned_word(coverage.uncovered, text, at, length);
}

// Counts text[start, end), a word or what a replacement left of one,
// unless it is a number or a cell reference; true when it counted.
bool count_word_piece(Coverage& coverage, std::string_view text, std::size_t start,
                      std::size_t end) {
  if (is_number_or_cell(text, start, end)) return false;
  count_text_word(coverage, text, start, end - start);
  return true;
}

// Counts the word carried to its end; true when it was an untranslated
// word.
bool count_carried_word(Coverage& coverage) {
  CarriedWord& carried = coverage.carried;
  const bool counted =
      !carried.covered && !is_number_or_cell(carried.bytes, 0, carried.bytes.size());
  coverage.high_text = true;
  if (counted) count_text_word(coverage, carried.bytes, 0, carried.bytes.size());
  carried = CarriedWord{};
  return counted;
}

bool in_word(const Coverage& coverage, char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_alphanumeric(byte) || (coverage.letters != nullptr && coverage.letters->letter[byte]);
}

}  // namespace

bool count_uncovered_words(Coverage& coverage, const Dictionary& dictionary,
                           const TranslatedText& text) {
  std::string_view before = text.before;
  std::size_t readable = text.readable;
  coverage.high_text = coverage.letters != nullptr && has_high_byte(before);
  if (coverage.sheet_text && coverage.high_text) {
    // A version-4 label's words are read in PC code page 850, where its
    // keywords are matched: byte for byte, so replacements keep their
    // places.
    coverage.converted.assign(before);
    translate_text(sheet_to_pc, before, coverage.converted);
    coverage.converted.append(WORD_SCAN_PADDING, '\0');
    before = std::string_view(coverage.converted).substr(0, text.before.size());
    readable = WORD_SCAN_PADDING;
  }
  bool left = false;
  CarriedWord& carried = coverage.carried;
  if (carried.held && !(text.continues && !before.empty() && in_word(coverage, before[0]))) {
    left = count_carried_word(coverage) || left;
  }
  auto replacement = text.replacements.begin();
  WordScan scan =
      start_word_scan(coverage.scanned, before, readable,
                      coverage.letters != nullptr ? &coverage.letters->letter : nullptr);
  std::size_t at = 0;
  std::size_t end = 0;
  while (next_word(scan, at, end)) {
    // Replacements lie in text order; those ending before this word are
    // behind us for good.
    while (replacement != text.replacements.end() &&
           replacement->start + replacement->length <= at) {
      ++replacement;
    }
    const bool covered = replacement != text.replacements.end() && replacement->start < end &&
                         !dictionary.entries[replacement->entry].keeps_occurrence;
    if (carried.held || (end == before.size() && !text.complete)) {
      carry_word(carried, before.substr(at, end - at), covered);
      if (end < before.size() || text.complete) left = count_carried_word(coverage) || left;
    } else if (replacement == text.replacements.end() || replacement->start >= end) {
      if (count_word_piece(coverage, scan.text, at, end)) left = true;
    } else {
      // A replacement may cover part of a word whose letters go on beyond
      // ASCII (keywords end where ASCII letters and digits do): what it
      // leaves of the word is what the translation leaves.
      std::size_t from = at;
      for (auto over = replacement; over != text.replacements.end() && over->start < end; ++over) {
        if (dictionary.entries[over->entry].keeps_occurrence) continue;
        if (over->start > from)
          left = count_word_piece(coverage, scan.text, from, over->start) || left;
        from = std::max(from, over->start + over->length);
      }
      if (from < end) left = count_word_piece(coverage, scan.text, from, end) || left;
    }
  }
  return left;
}

FileState file_state(const FileCoverage& file) {
  if (file.left == 0) return FileState::nothing_left;
  return file.replacements == 0 ? FileState::not_started : FileState::partly_done;
}

const char* file_state_text(FileState state) {
  switch (state) {
    case FileState::not_started: return "not started";
    case FileState::partly_done: return "partly done";
    case FileState::nothing_left: break;
  }
  return "nothing left";
}

Coverage start_coverage(const NumberedDictionary& numbered, CoveragePages pages) {
  Coverage coverage;
  coverage.pages = pages;
  coverage.worksheet_letters = page_letters(CodePage::cp850);
  coverage.other_letters = page_letters(pages.other);
  coverage.replaced.assign(numbered.dictionary.entries.size(), 0);
  return coverage;
}

CodePage dictionary_page(const Coverage& coverage) {
  if (coverage.pages.given) return coverage.pages.other;
  const bool worksheet_v4 = std::any_of(coverage.files.begin(), coverage.files.end(),
                                        [](const FileCoverage& file) { return file.pc850; });
  return worksheet_v4 ? CodePage::cp850 : CodePage::none;
}

void cover_input(Coverage& coverage, NumberedDictionary& numbered, const std::string& argument,
                 const TranslationRules& rules) {
  FileCoverage started;
  started.name = argument;
  coverage.files.push_back(std::move(started));
  InputWalk walk;
  walk.rules = rules;
  std::string fault = open_input_walk(argument, walk);
  if (!fault.empty()) {
    coverage.files.back().fault = std::move(fault);
    return;
  }
  const bool worksheet_v4 = !walk.text_file && walk.settings.convert_charset == 1;
  coverage.files.back().pc850 = worksheet_v4;
  coverage.sheet_text = worksheet_v4;
  // UTF-8 text has no letters beyond ASCII that coverage tells apart.
  coverage.letters = worksheet_v4                             ? &coverage.worksheet_letters
                     : coverage.pages.other != CodePage::none ? &coverage.other_letters
                                                              : nullptr;
  const Dictionary& dictionary = numbered.dictionary;
  TranslatedText text;
  std::uint64_t changed = 0;
  std::uint64_t replacements = 0;
  std::uint64_t left = 0;
  std::uint64_t to_translate = 0;
  bool line_left = false;
  // A line handed out in pieces changed when one of them did. (Only
  // replacements that rebuild, across a cut, the very bytes they replaced
  // could make a line whose pieces change come out the same.)
  bool line_changed = false;
  while (next_translated_text(walk, numbered.search, text)) {
    line_changed = line_changed || text.changed;
    replacements += tally_text(coverage, dictionary, text, line_left);
    if (text.complete) {
      if (line_changed) ++changed;
      if (line_left) ++left;
      if (line_changed || line_left) ++to_translate;
      line_changed = false;
      line_left = false;
    }
    note_long_label(coverage, walk, text);
  }
  if (coverage.carried.held && count_carried_word(coverage)) line_left = true;
  if (line_left) ++left;
  if (line_left) ++to_translate;
  FileCoverage& file = coverage.files.back();
  file.texts = walk.texts;
  file.changed = changed;
  file.replacements = replacements;
  file.left = left;
  file.to_translate = to_translate;
  file.fault = walk.fault;
  if (walk.fault.empty() && !walk.text_file) number_long_labels(coverage, walk);
}

std::vector<std::size_t> entries_in_line_order(const NumberedDictionary& numbered) {
  return entries_by_line(numbered);
}

void write_coverage(std::FILE* out, Coverage& coverage, const NumberedDictionary& numbered,
                    bool tsv, const Reader& reader) {
  const std::string charset = tsv ? "UTF-8" : reader.charset;
  const ReportText report{shown_text(CodePage::none, charset),
                          shown_text(dictionary_page(coverage), charset), reader, tsv};
  const std::vector<std::size_t> order = entries_by_line(numbered);
  const bool utf8 = report.names.utf8_reader;
  write_table(out, files_table(coverage, report), tsv, utf8, true);
  write_table(out, keywords_table(coverage, numbered, order, report), tsv, utf8, false);
  write_table(out, unused_table(coverage, numbered, order, report), tsv, utf8, false);
  write_table(out, words_table(coverage, report), tsv, utf8, false);
  write_table(out, long_labels_table(coverage, report), tsv, utf8, false);
}

}  // namespace keyswap
