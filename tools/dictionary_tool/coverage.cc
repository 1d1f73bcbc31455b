#include "dictionary_tool/coverage.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string_view>

#include "dictionary_tool/input_files.h"
#include "dictionary_tool/word_scan.h"
#include "i18n/localized.h"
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
    case FileState::not_started: return to_localize("not started");
    case FileState::partly_done: return to_localize("partly done");
    case FileState::nothing_left: break;
  }
  return to_localize("nothing left");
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
  const bool worksheet_v4 = !walk.text_file && walk.settings.convert_charset;
  coverage.files.back().pc850 = worksheet_v4;
  coverage.sheet_text = worksheet_v4;
  // UTF-8 text has no letters beyond ASCII that coverage tells apart.
  coverage.letters = worksheet_v4                             ? &coverage.worksheet_letters
                     : coverage.pages.other != CodePage::none ? &coverage.other_letters
                                                              : nullptr;
  const Dictionary& dictionary = numbered.dictionary;
  std::uint64_t changed = 0;
  std::uint64_t replacements = 0;
  std::uint64_t left = 0;
  std::uint64_t to_translate = 0;
  bool line_left = false;
  // A line handed out in pieces changed when one of them did. (Only
  // replacements that rebuild, across a cut, the very bytes they replaced
  // could make a line whose pieces change come out the same.)
  bool line_changed = false;
  walk_input(walk, numbered.search, [&](const TranslatedText& text) {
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
  });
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

}  // namespace keyswap
