#include "dictionary_tool/coverage.h"

#include <algorithm>
#include <cinttypes>
#include <string_view>

#include "dictionary_tool/input_files.h"
#include "dictionary_tool/word_scan.h"
#include "search/substitute.h"

namespace keyswap {

namespace {

// Counts the replacements made; an occurrence of a keyword that has no
// replacement line is left as it stands, so it counts as none.
std::uint64_t tally_text(Coverage& coverage, const Dictionary& dictionary,
                         const TranslatedText& text) {
  std::uint64_t made = 0;
  for (const Replacement& replacement : text.replacements) {
    if (dictionary.entries[replacement.entry].keeps_occurrence) continue;
    ++coverage.replaced[replacement.entry];
    ++made;
  }
  count_uncovered_words(coverage, dictionary, text);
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

// Bytes for a report: control bytes and the backslash escaped, so that
// every entry stays on its line and in its column.
std::string shown(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      text += "\\x";
      text += HEX[byte >> 4];
      text += HEX[byte & 0xF];
    } else {
      text += c;
    }
  }
  return text;
}

std::string number(std::uint64_t value) { return std::to_string(value); }

// A table of rows of fields, written aligned (numbers to the right) or
// tab-separated.
struct Table {
  std::string title;
  std::vector<std::string> header;
  std::vector<bool> numeric;
  std::vector<std::vector<std::string>> rows;
};

void write_row(std::FILE* out, const Table& table, const std::vector<std::string>& fields,
               const std::vector<std::size_t>& widths, bool tsv) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (tsv) {
      if (i > 0) line += '\t';
      line += fields[i];
      continue;
    }
    line += "  ";
    const std::size_t pad = widths[i] > fields[i].size() ? widths[i] - fields[i].size() : 0;
    const bool last = i + 1 == fields.size();
    if (table.numeric[i]) line.append(pad, ' ');
    line += fields[i];
    if (!table.numeric[i] && !last) line.append(pad, ' ');
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out);
}

void write_table(std::FILE* out, const Table& table, bool tsv, bool first) {
  if (!first) std::fputc('\n', out);
  std::vector<std::size_t> widths(table.header.size());
  if (!tsv) {
    std::fprintf(out, "%s\n", table.title.c_str());
    for (std::size_t i = 0; i < widths.size(); ++i) widths[i] = table.header[i].size();
    for (const auto& row : table.rows) {
      for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = std::max(widths[i], row[i].size());
    }
  }
  write_row(out, table, table.header, widths, tsv);
  for (const auto& row : table.rows) write_row(out, table, row, widths, tsv);
  if (!tsv && table.rows.empty()) std::fputs("  (none)\n", out);
}

Table files_table(const Coverage& coverage) {
  Table table{"Labels seen and changed, per file (lines for text files)",
              {"file", "labels", "changed", "replacements"},
              {false, true, true, true},
              {}};
  FileCoverage total;
  for (const FileCoverage& file : coverage.files) {
    if (!file.fault.empty() && file.texts == 0) continue;
    table.rows.push_back(
        {shown(file.name), number(file.texts), number(file.changed), number(file.replacements)});
    total.texts += file.texts;
    total.changed += file.changed;
    total.replacements += file.replacements;
  }
  table.rows.push_back(
      {"total", number(total.texts), number(total.changed), number(total.replacements)});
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
                     const std::vector<std::size_t>& order) {
  Table table{"Replacements per keyword", {"line", "keyword", "replaced"}, {true, false, true}, {}};
  for (std::size_t entry : order) {
    if (coverage.replaced[entry] == 0) continue;
    table.rows.push_back({number(numbered.line_of_entry[entry]),
                          shown(numbered.dictionary.entries[entry].from_word),
                          number(coverage.replaced[entry])});
  }
  return table;
}

Table unused_table(const Coverage& coverage, const NumberedDictionary& numbered,
                   const std::vector<std::size_t>& order) {
  Table table{"Keywords never used", {"line", "keyword"}, {true, false}, {}};
  for (std::size_t entry : order) {
    if (coverage.replaced[entry] != 0) continue;
    table.rows.push_back({number(numbered.line_of_entry[entry]),
                          shown(numbered.dictionary.entries[entry].from_word)});
  }
  return table;
}

Table words_table(Coverage& coverage) {
  Table table{
      "Words no keyword covered, most frequent first", {"word", "count"}, {false, true}, {}};
  for (const auto& [word, count] : words_by_frequency(coverage.uncovered)) {
    table.rows.push_back({word, number(count)});
  }
  return table;
}

Table long_labels_table(const Coverage& coverage) {
  Table table{"Translated labels longer than their worksheet allows",
              {"file", "record", "cell", "length", "limit"},
              {false, true, false, true, true},
              {}};
  for (const LongLabel& label : coverage.long_labels) {
    table.rows.push_back({shown(coverage.files[label.file].name), number(label.place.record),
                          cell_name(label.place), number(label.length), number(label.limit)});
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

void count_carried_word(Coverage& coverage) {
  CarriedWord& carried = coverage.carried;
  if (!carried.covered) count_long_word(coverage.uncovered, carried.bytes);
  carried = CarriedWord{};
}

bool in_word(char c) { return is_alphanumeric(static_cast<unsigned char>(c)); }

}  // namespace

void count_uncovered_words(Coverage& coverage, const Dictionary& dictionary,
                           const TranslatedText& text) {
  const std::string_view before = text.before;
  CarriedWord& carried = coverage.carried;
  if (carried.held && !(text.continues && !before.empty() && in_word(before[0]))) {
    count_carried_word(coverage);
  }
  auto replacement = text.replacements.begin();
  WordScan scan = start_word_scan(coverage.scanned, before, text.readable);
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
      if (end < before.size() || text.complete) count_carried_word(coverage);
    } else if (!covered) {
      count_scanned_word(coverage.uncovered, scan.text, at, end - at);
    }
  }
}

Coverage start_coverage(const NumberedDictionary& numbered) {
  Coverage coverage;
  coverage.replaced.assign(numbered.dictionary.entries.size(), 0);
  return coverage;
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
  const Dictionary& dictionary = numbered.dictionary;
  std::uint64_t changed = 0;
  std::uint64_t replacements = 0;
  // A line handed out in pieces changed when one of them did. (Only
  // replacements that rebuild, across a cut, the very bytes they replaced
  // could make a line whose pieces change come out the same.)
  bool line_changed = false;
  walk_input(walk, numbered.search, [&](const TranslatedText& text) {
    line_changed = line_changed || text.changed;
    if (text.complete) {
      if (line_changed) ++changed;
      line_changed = false;
    }
    replacements += tally_text(coverage, dictionary, text);
    note_long_label(coverage, walk, text);
  });
  if (coverage.carried.held) count_carried_word(coverage);
  FileCoverage& file = coverage.files.back();
  file.texts = walk.texts;
  file.changed = changed;
  file.replacements = replacements;
  file.fault = walk.fault;
  if (walk.fault.empty() && !walk.text_file) number_long_labels(coverage, walk);
}

std::vector<std::size_t> entries_in_line_order(const NumberedDictionary& numbered) {
  return entries_by_line(numbered);
}

void write_coverage(std::FILE* out, Coverage& coverage, const NumberedDictionary& numbered,
                    bool tsv) {
  const std::vector<std::size_t> order = entries_by_line(numbered);
  write_table(out, files_table(coverage), tsv, true);
  write_table(out, keywords_table(coverage, numbered, order), tsv, false);
  write_table(out, unused_table(coverage, numbered, order), tsv, false);
  write_table(out, words_table(coverage), tsv, false);
  write_table(out, long_labels_table(coverage), tsv, false);
}

}  // namespace keyswap
