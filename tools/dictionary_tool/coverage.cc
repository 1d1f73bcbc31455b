#include "dictionary_tool/coverage.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>
#include <span>
#include <string_view>

#include "dictionary_tool/input_files.h"
#include "dictionary_tool/word_scan.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "search/substitute.h"
#include "worksheet/charset.h"

namespace keyswap {

namespace {

// Counts the replacements made in a text, for the file being walked; an
// occurrence of a keyword that has no replacement line is left as it
// stands, so it counts as none.
std::uint64_t count_replacements(Coverage& coverage, const Dictionary& dictionary,
                                 std::span<const Replacement> replacements) {
  std::uint64_t made = 0;
  for (const Replacement& replacement : replacements) {
    if (dictionary.entries[replacement.entry].keeps_occurrence) continue;
    if (coverage.file_replaced[replacement.entry]++ == 0) {
      coverage.file_entries.push_back(replacement.entry);
    }
    ++made;
  }
  return made;
}

// Counts the replacements made in a text of a text file, and its words;
// `left` is set when the text holds an untranslated word.
std::uint64_t tally_text(Coverage& coverage, const Dictionary& dictionary,
                         const TranslatedText& text, bool& left) {
  const std::uint64_t made = count_replacements(coverage, dictionary, text.replacements);
  if (count_uncovered_words(coverage, dictionary, text)) left = true;
  return made;
}

// The long labels of the file just walked get their records and cells from
// a second pass over its headers.
void number_long_labels(Coverage& coverage, InputWalk& walk) {
  const std::size_t file = coverage.files.size() - 1;
  std::vector<std::uint64_t> ordinals;
  for (const LongLabel& label : coverage.long_labels) {
    if (label.file == file) ordinals.push_back(label.label);
  }
  // Spares the second pass over the file when none of its labels is too long.
  if (ordinals.empty()) return;
  const std::vector<LabelPlace> places =
      label_places(walk.in.get(), walk.settings.label_record_type, ordinals);
  // Places are matched to labels by position, so this loop must pick the same labels in the same
  // order as the one that filled the ordinals. With ordinals 3 and 7, places[0] goes to label 3
  // and places[1] to label 7. If fewer places come back, the remaining labels keep their empty
  // place.
  std::size_t next = 0;
  for (LongLabel& label : coverage.long_labels) {
    if (label.file == file && next < places.size()) label.place = places[next++];
  }
}

// Counts a word of more than LONGEST_COUNTED_WORD bytes by its first ones.
void count_long_word(WordCounts& counts, std::string_view word) {
  // A word of exactly 65536 bytes is counted whole. Longer words that share their first 65536
  // bytes fall together under one shortened form.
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
  // The short case passes a pointer into `text` itself, so `text` must be the view the scan works
  // on and not another copy of the word.
  if (length <= LONGEST_COUNTED_WORD) {
    count_padded_word(counts, text.data() + at, length);
    return;
  }
  count_long_word(counts, text.substr(at, length));
}

void carry_word(CarriedWord& carried, std::string_view word, bool covered) {
  carried.held = true;
  carried.covered = carried.covered || covered;
  // The one byte kept beyond the limit is what later tells count_long_word that the word was too
  // long. With 65530 bytes held, a piece of 20 leaves room for 65537 - 65530 = 7, and the
  // resulting 65537 bytes get the "...". The min keeps the subtraction from going below zero.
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

// The words of a file are counted in a table grown as it needs and kept at
// its size for the next file up to the largest (else made this many slots
// anew): the files of a folder are much alike, and a table grown anew for
// each costs more than one emptied.
constexpr std::size_t FILE_TABLE_SIZE = 1024;
constexpr std::size_t LARGEST_KEPT_TABLE = 16384;

// Empties the file's table for the next file; one that holds nothing is
// left as it is, whatever its size.
void empty_file_words(WordCounts& words) {
  if (words.used == 0 && words.queued == 0) return;
  const std::size_t size = words.slots.size();
  clear_counts(words, size <= LARGEST_KEPT_TABLE ? size : FILE_TABLE_SIZE);
}

// A word with letters beyond ASCII is counted as it is stored when its
// small UTF-8 form (at most three bytes a byte) cannot pass
// LONGEST_COUNTED_WORD, where it would be cut.
constexpr std::size_t LONGEST_STORED_WORD = LONGEST_COUNTED_WORD / 3;

// Words of up to this many bytes are formed on the stack.
constexpr std::size_t SHORT_FORMED_WORD = 16;

// Counts a word with letters beyond ASCII by its small UTF-8 form, made in
// coverage.form with the padding that lets a short form be counted in line,
// in coverage.file_formed.
void count_formed_word(Coverage& coverage, std::string_view word) {
  if (word.size() <= SHORT_FORMED_WORD) {
    // Most words are short: formed in place, without a string's upkeep.
    std::array<char, 3 * SHORT_FORMED_WORD + WORD_HEAD_SIZE> form;
    std::size_t length = 0;
    for (char c : word) {
      const PageLetters::Utf8& utf8 =
          coverage.letters->utf8[coverage.letters->lower[static_cast<unsigned char>(c)]];
      std::memcpy(form.data() + length, utf8.bytes.data(), utf8.bytes.size());
      length += utf8.length;
    }
    std::memset(form.data() + length, 0, WORD_HEAD_SIZE);
    count_padded_word(coverage.file_formed, form.data(), length);
    return;
  }
  counted_form(*coverage.letters, word, coverage.form);
  const std::size_t length = coverage.form.size();
  if (length > LONGEST_COUNTED_WORD) {
    count_long_word(coverage.file_formed, coverage.form);
    return;
  }
  coverage.form.append(WORD_HEAD_SIZE, '\0');
  count_padded_word(coverage.file_formed, coverage.form.data(), length);
}

// Counts a word found in a text of the file being walked: one with
// letters beyond ASCII by its small UTF-8 form.
void count_text_word(Coverage& coverage, std::string_view text, std::size_t at,
                     std::size_t length) {
  const std::string_view word = text.substr(at, length);
  if (coverage.high_text && coverage.letters != nullptr && has_high_byte(word)) {
    count_formed_word(coverage, word);
    return;
  }
  count_scanned_word(coverage.file_words, text, at, length);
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
  // Padded, as a word counted in line is read in two loads of eight.
  const std::size_t size = carried.bytes.size();
  carried.bytes.append(WORD_HEAD_SIZE, '\0');
  const std::string_view word(carried.bytes.data(), size);
  const bool counted = !carried.covered && !is_number_or_cell(word, 0, size);
  coverage.high_text = true;
  if (counted) count_text_word(coverage, word, 0, size);
  carried = CarriedWord{};
  return counted;
}

bool in_word(const Coverage& coverage, char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_alphanumeric(byte) || (coverage.letters != nullptr && coverage.letters->letter[byte]);
}

const std::array<bool, 256>* high_letters(const Coverage& coverage) {
  return coverage.letters != nullptr ? &coverage.letters->letter : nullptr;
}

using ReplacementAt = std::span<const Replacement>::iterator;

// Counts what the replacements from `replacement` on leave of the word
// text[at, end), which the first of them overlaps. A replacement may cover
// part of a word whose letters go on beyond ASCII (keywords end where ASCII
// letters and digits do): what it leaves of the word is what the
// translation leaves. True when a piece was counted.
bool count_word_pieces(Coverage& coverage, const Dictionary& dictionary, std::string_view text,
                       std::size_t at, std::size_t end, ReplacementAt replacement,
                       ReplacementAt last) {
  bool counted = false;
  std::size_t from = at;
  for (auto over = replacement; over != last && over->start < end; ++over) {
    if (dictionary.entries[over->entry].keeps_occurrence) continue;
    if (over->start > from)
      counted = count_word_piece(coverage, text, from, over->start) || counted;
    from = std::max(from, over->start + over->length);
  }
  if (from < end) counted = count_word_piece(coverage, text, from, end) || counted;
  return counted;
}

// Whether text[at, end), a word the scan has just handed out, holds a
// letter beyond ASCII: told by the window's bits when it lies in the
// window.
bool holds_high_letter(const WordScan& scan, std::size_t at, std::size_t end) {
  if (at < scan.base) return has_high_byte(scan.text.substr(at, end - at));
  const std::size_t from = at - scan.base;
  const std::size_t to = end - scan.base;
  const std::uint64_t upto = to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
  return (scan.high_bits & upto & ~((std::uint64_t{1} << from) - 1)) != 0;
}

// Counts the words of a whole text outside its replacements; true when one
// was counted. The replacements are holes in the scan, so what one leaves
// of a word comes out as words of its own; most words are counted from
// where they stand, which the scan's padding lets be read in two loads.
bool count_whole_text(Coverage& coverage, const Dictionary& dictionary, std::string_view before,
                      std::size_t readable, std::span<const Replacement> replacements) {
  WordScan scan = start_word_scan(coverage.scanned, before, readable, high_letters(coverage),
                                  WordHoles{replacements, &dictionary.entries});
  const std::string_view text = scan.text;
  bool left = false;
  std::size_t at = 0;
  std::size_t end = 0;
  while (next_word(scan, at, end)) {
    if (is_number_or_cell(text, at, end)) continue;
    left = true;
    const std::size_t length = end - at;
    if (scan.saw_high && holds_high_letter(scan, at, end)) {
      if (length > LONGEST_STORED_WORD) {
        count_formed_word(coverage, text.substr(at, length));
        continue;
      }
      coverage.file_high = true;
      count_padded_word(coverage.file_words, text.data() + at, length);
    } else if (length <= LONGEST_COUNTED_WORD) {
      count_padded_word(coverage.file_words, text.data() + at, length);
    } else {
      count_long_word(coverage.file_words, text.substr(at, length));
    }
  }
  return left;
}

// What a file's texts add up to as they are walked.
struct FileTally {
  std::uint64_t changed = 0;
  std::uint64_t replacements = 0;
  std::uint64_t left = 0;
  std::uint64_t to_translate = 0;
};

// Adds one whole text (or line) to the file's figures.
void tally_whole(FileTally& tally, bool changed, bool left) {
  tally.changed += changed ? 1 : 0;
  tally.left += left ? 1 : 0;
  tally.to_translate += changed || left ? 1 : 0;
}

// A text file is walked line by line, a line perhaps in pieces: it changed
// when one of them did (only replacements that rebuild, across a cut, the
// very bytes they replaced could make a line whose pieces change come out
// the same), and it is left when one holds an untranslated word.
void cover_text_file(Coverage& coverage, const Dictionary& dictionary, InputWalk& walk,
                     const SearchEngine& search, FileTally& tally) {
  bool line_left = false;
  bool line_changed = false;
  walk_input(walk, search, [&](const TranslatedText& text) {
    line_changed = line_changed || text.changed;
    tally.replacements += tally_text(coverage, dictionary, text, line_left);
    if (text.complete) {
      tally_whole(tally, line_changed, line_left);
      line_changed = false;
      line_left = false;
    }
  });
  if (coverage.carried.held && count_carried_word(coverage)) line_left = true;
  if (line_left) {
    ++tally.left;
    ++tally.to_translate;
  }
}

void note_long_text(Coverage& coverage, const InputWalk& walk, std::uint64_t number,
                    std::size_t length) {
  if (length <= walk.settings.max_label_length) return;
  coverage.long_labels.push_back(
      LongLabel{coverage.files.size() - 1, number, {}, length, walk.settings.max_label_length});
}

// Adds a batch of a worksheet's labels: each label's words are counted where
// the label lies in the walk's block, and each translated label is read
// where the batch wrote it.
void cover_batch(Coverage& coverage, const Dictionary& dictionary, const InputWalk& walk,
                 const TranslatedBatch& batch, FileTally& tally) {
  const std::string_view block = batch.block;
  // The batch's replacements, all its labels' in one, counted in one loop.
  if (!batch.spots.empty()) {
    tally.replacements += count_replacements(coverage, dictionary, walk.batch.replacements);
  }
  std::size_t next = 0;  // the next of batch.texts
  for (std::size_t i = 0; i < batch.spots.size(); ++i) {
    const LabelSpot& spot = batch.spots[i];
    const std::uint64_t number = batch.first_number + i;
    if (next == batch.texts.size() || batch.texts[next].header != spot.at) {
      // A label with nothing to translate, or whose text has no NUL after
      // it, stays as it is; the words of the latter still count.
      const std::string_view text = split_label_body(body_at(block.data(), spot)).text;
      if (text.empty()) continue;
      tally_whole(tally, false, count_whole_text(coverage, dictionary, text, 0, {}));
      note_long_text(coverage, walk, number, text.size());
      continue;
    }
    const TextSpot& at = batch.texts[next];
    const TranslatedLabel& translated = batch.labels[next];
    ++next;
    const std::string_view before = block.substr(at.text, at.end - at.text);
    const std::span<const Replacement> replacements = label_replacements(walk.batch, translated);
    const bool left =
        count_whole_text(coverage, dictionary, before, block.size() - at.end, replacements);
    // The labels changed are counted by the batch; whether this one did
    // matters only to a label with nothing left.
    const bool changed = !left && !replacements.empty() &&
                         batch.output.substr(translated.text, translated.size) != before;
    tally.left += left ? 1 : 0;
    tally.to_translate += left || changed ? 1 : 0;
    note_long_text(coverage, walk, number, translated.size);
  }
}

// Walks a worksheet batch by batch. Returns why it is no complete
// worksheet, when the walk finds out on the way (its records are read
// once) or stops early for a label that outgrows its record (the rest is
// then read for its structure: a file cut short is reported as such,
// whatever came first).
std::string cover_worksheet(Coverage& coverage, const Dictionary& dictionary, InputWalk& walk,
                            const SearchEngine& search, FileTally& tally) {
  try {
    TranslatedBatch batch;
    while (next_translated_batch(walk, search, batch)) {
      cover_batch(coverage, dictionary, walk, batch, tally);
    }
  } catch (const RunFailure&) {
    std::string fault = worksheet_structure_fault(walk.in.get());
    if (fault.empty()) throw;
    return fault;
  }
  if (walk.fault.empty()) return "";
  return worksheet_structure_fault(walk.in.get());
}

// Adds what the file just walked found to the report.
void keep_file_figures(Coverage& coverage) {
  add_file_words(coverage, coverage.uncovered);
  for (const std::uint32_t entry : coverage.file_entries) {
    coverage.replaced[entry] += coverage.file_replaced[entry];
    coverage.file_replaced[entry] = 0;
  }
  coverage.file_entries.clear();
}

// Leaves out what the file just walked found, but for its fault.
void drop_file_figures(Coverage& coverage) {
  empty_file_words(coverage.file_words);
  empty_file_words(coverage.file_formed);
  coverage.file_high = false;
  for (const std::uint32_t entry : coverage.file_entries) coverage.file_replaced[entry] = 0;
  coverage.file_entries.clear();
  coverage.carried = CarriedWord{};
  const std::size_t file = coverage.files.size() - 1;
  std::erase_if(coverage.long_labels,
                [file](const LongLabel& label) { return label.file == file; });
}

}  // namespace

bool count_uncovered_words(Coverage& coverage, const Dictionary& dictionary,
                           const TranslatedText& text) {
  const std::string_view before = text.before;
  // A text handed out whole, as every label is, has no word to carry: its
  // words are counted where they stand.
  if (!coverage.carried.held && text.complete) {
    return count_whole_text(coverage, dictionary, before, text.readable, text.replacements);
  }
  coverage.high_text = coverage.letters != nullptr && has_high_byte(before);
  bool left = false;
  CarriedWord& carried = coverage.carried;
  if (carried.held && !(text.continues && !before.empty() && in_word(coverage, before[0]))) {
    left = count_carried_word(coverage) || left;
  }
  auto replacement = text.replacements.begin();
  WordScan scan = start_word_scan(coverage.scanned, before, text.readable, high_letters(coverage));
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
      left = count_word_pieces(coverage, dictionary, scan.text, at, end, replacement,
                               text.replacements.end()) ||
             left;
    }
  }
  return left;
}

void add_file_words(Coverage& coverage, WordCounts& into) {
  if (!coverage.file_high) {
    add_counts(into, coverage.file_words);
  } else {
    WordCounts& words = coverage.file_words;
    flush_words(words);
    for (const WordSlot& slot : words.slots) {
      if (slot.length == 0) continue;
      const std::string_view word = slot_word(words, slot, coverage.scanned);
      if (coverage.letters != nullptr && has_high_byte(word)) {
        counted_form(*coverage.letters, word, coverage.form);
        count_word_times(into, coverage.form, slot.count);
      } else {
        count_word_times(into, word, slot.count);
      }
    }
  }
  add_counts(into, coverage.file_formed);
  empty_file_words(coverage.file_words);
  empty_file_words(coverage.file_formed);
  coverage.file_high = false;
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
  coverage.worksheet_letters = letters_through(page_letters(CodePage::cp850), sheet_to_pc);
  coverage.other_letters = page_letters(pages.other);
  coverage.replaced.assign(numbered.dictionary.entries.size(), 0);
  coverage.file_replaced.assign(numbered.dictionary.entries.size(), 0);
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
  // The file is read once: what it adds is kept apart until its walk ends,
  // and a worksheet found cut short on the way adds nothing.
  walk.check_structure_first = false;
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
  FileTally tally;
  if (walk.text_file) {
    cover_text_file(coverage, dictionary, walk, numbered.search, tally);
  } else {
    fault = cover_worksheet(coverage, dictionary, walk, numbered.search, tally);
    tally.changed = walk.batch.counts.changed;
    if (!fault.empty()) {
      drop_file_figures(coverage);
      coverage.files.back().pc850 = false;
      coverage.files.back().fault = std::move(fault);
      return;
    }
  }
  keep_file_figures(coverage);
  FileCoverage& file = coverage.files.back();
  file.texts = walk.texts;
  file.changed = tally.changed;
  file.replacements = tally.replacements;
  file.left = tally.left;
  file.to_translate = tally.to_translate;
  file.fault = walk.fault;
  if (walk.fault.empty() && !walk.text_file) number_long_labels(coverage, walk);
}

}  // namespace keyswap
