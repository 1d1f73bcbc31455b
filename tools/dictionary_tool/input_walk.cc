#include "dictionary_tool/input_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/worksheet_input.h"
#include "dictionary/dictionary.h"
#include "dictionary_tool/input_files.h"
#include "search/letter_case.h"
#include "worksheet/charset.h"
#include "worksheet/label_body.h"
#include "worksheet/label_rules.h"
#include "worksheet/record_format.h"

namespace keyswap {

namespace {

std::string open_worksheet_walk(InputWalk& walk) {
  use_large_buffer(walk.in.get());
  WorksheetInput sheet = classify_worksheet_input(walk.in.get(), walk.name);
  if (sheet.refusal) return sheet.refusal->reason;
  std::string fault = worksheet_structure_fault(walk.in.get());
  if (!fault.empty()) return fault;
  walk.settings = sheet.settings;
  walk.records = start_walk(walk.in.get(), walk.name, nullptr, walk.settings);
  return "";
}

// How many times longer than its keyword a replacement can be, rounded up.
std::size_t largest_growth(const Dictionary& dictionary) {
  std::size_t growth = 1;
  for (const DictEntry& entry : dictionary.entries) {
    if (entry.from_word.empty()) continue;
    const std::size_t from = entry.from_word.size();
    growth = std::max(growth, (entry.to_word.size() + from - 1) / from);
  }
  return growth;
}

// Whether translating the label makes its body longer than a record can
// be, which ends a translation with "Label too long". Only labels long
// enough for that are translated here a first time, and only until the
// text passes what the record leaves for it, as keyswap stops there: so
// however much the replacements expand it, this holds at most a record
// and one replacement.
bool outgrows_record(InputWalk& walk, const SearchEngine& search, const LabelBody& label) {
  if (!translatable(label)) return false;
  if (walk.growth == 0) walk.growth = largest_growth(*search.dictionary);
  if (label.text.size() * walk.growth <= text_room(label)) return false;
  std::string out;
  SubstitutionText text{label.text, label.text, nullptr,
                        walk.settings.convert_charset ? &sheet_to_pc : nullptr};
  // Case changes no length; keywords inside quotes are not replaced.
  std::string masked;
  text.match = label_match(label.text, walk.settings, walk.rules, masked);
  text.output_limit = text_room(label);
  substitute_span(search, walk.scratch, text, 0, false, out);
  return out.size() > text.output_limit;
}

void stop_at_overgrown_label(InputWalk& walk) {
  const std::vector<LabelPlace> place =
      label_places(walk.in.get(), walk.settings.label_record_type, {walk.texts});
  walk.fault = "the translation of record " +
               (place.empty() ? "?" : std::to_string(place[0].record)) +
               " is longer than a record can be (65535 bytes), and keyswap stops there with "
               "\"Label too long\"";
}

// Takes the next batch of labels and translates it. A label that outgrows
// its record ends the batch before it, and the walk stops once the labels
// before it are handed out.
bool next_batch(InputWalk& walk, const SearchEngine& search) {
  std::string_view body;
  if (walk.overgrown || !next_label_record(walk.records, body)) return false;
  LabelBatch& batch = walk.batch;
  if (!walk.batch_started) {
    start_label_batch(batch, walk.records, search, walk.settings, walk.scratch);
    batch.keep_labels = true;
    batch.rules = walk.rules;
    walk.batch_started = true;
  }
  take_label_batch(batch, walk.records, body);
  const char* block = walk.records.block.data();
  for (std::size_t i = 0; i < batch.spots.size(); ++i) {
    if (!outgrows_record(walk, search, split_label_body(body_at(block, batch.spots[i])))) continue;
    walk.overgrown = true;
    batch.spots.resize(i);
    break;
  }
  walk.batch_next = 0;
  walk.label_next = 0;
  walk.batch_output.clear();
  batch.labels.clear();
  if (!batch.spots.empty()) translate_label_batch(batch, block, search, walk.batch_output);
  return true;
}

bool next_label(InputWalk& walk, const SearchEngine& search, TranslatedText& text) {
  while (walk.batch_next == walk.batch.spots.size()) {
    if (!next_batch(walk, search)) {
      if (walk.overgrown) stop_at_overgrown_label(walk);
      return false;
    }
  }
  const std::string_view block = walk.records.block;
  const LabelBody label =
      split_label_body(body_at(block.data(), walk.batch.spots[walk.batch_next++]));
  text.number = walk.texts++;
  text.before = label.text;
  if (!translatable(label)) {
    text.replacements = {};
    text.after = text.before;
    text.changed = false;
    text.readable = 0;
    return true;
  }
  const TranslatedLabel& translated = walk.batch.labels[walk.label_next++];
  text.after = std::string_view(walk.batch_output).substr(translated.text, translated.size);
  text.replacements = label_replacements(walk.batch, translated);
  text.changed = text.after != text.before;
  // The text lies in the walk's block, which has slack behind its end.
  text.readable =
      block.size() - static_cast<std::size_t>(label.text.data() + label.text.size() - block.data());
  return true;
}

// Where the line starting at or continuing from the window's `begin` ends
// (after its line end, or at the end of the file), or npos when the window
// does not hold its end. Reads until the window holds one of them, or a
// block and a keyword of the line; false when a read fails.
bool find_line_end(InputWalk& walk, std::size_t longest, std::size_t& end) {
  TextWindow& window = walk.window;
  for (;;) {
    const std::string_view held = held_text(window);
    const std::size_t lf = held.find('\n', std::max(window.begin, walk.searched));
    if (lf != std::string_view::npos) {
      walk.searched = lf;
      end = lf + 1;
      return true;
    }
    walk.searched = held.size();
    if (window.at_end) {
      end = held.size();
      return true;
    }
    if (held.size() - window.begin >= TEXT_BLOCK_SIZE + longest) {
      end = std::string::npos;
      return true;
    }
    if (!read_text_block(window)) {
      walk.fault = std::string("cannot be read: ") + std::strerror(errno);
      return false;
    }
  }
}

// Each line is translated on its own: no keyword holds a line end and the
// byte after one starts a word, so each line translates as it does within
// the whole file. A line is handed out in pieces as keyswap writes it:
// when the window does not hold its end, up to where the outcome is known
// (with the more_follows protocol), and when the output passes its limit,
// up to where that stopped it.
bool next_text_piece(InputWalk& walk, const SearchEngine& search, TranslatedText& text) {
  std::size_t end = 0;
  if (!find_line_end(walk, longest_keyword(search), end)) return false;
  const bool more_follows = end == std::string::npos;
  const std::string_view held = held_text(walk.window);
  if (more_follows) end = held.size();
  const std::size_t next = walk.window.begin;
  if (end == next) return false;
  // A piece after the first is translated behind the byte before it.
  const std::size_t from = walk.line_open ? next - 1 : next;
  const std::size_t begin = next - from;
  const std::string_view span = held.substr(from, end - from);
  walk.replacements.clear();
  walk.translated.clear();
  SubstitutionText substitution{span, span};
  substitution.output_limit = TEXT_OUTPUT_LIMIT;
  substitution.replacements = &walk.replacements;
  if (walk.rules.keep_case) substitution.case_rule = &ASCII_CASE;
  if (walk.rules.skip_quoted) {
    walk.piece_match.assign(span);
    QuoteState state = walk.piece_quotes;
    mask_quoted(walk.piece_match.data(), walk.piece_match.size(), state, nullptr, true);
    substitution.match = walk.piece_match;
  }
  const std::size_t stop =
      substitute_span(search, walk.scratch, substitution, begin, more_follows, walk.translated);
  for (Replacement& replacement : walk.replacements) replacement.start -= begin;
  text.replacements = walk.replacements;
  text.before = span.substr(begin, stop - begin);
  text.after = walk.translated;
  text.changed = text.after != text.before;
  text.number = walk.texts;
  text.continues = walk.line_open;
  text.complete = !more_follows && stop == span.size();
  // The next piece begins a line, or goes on from the byte before `stop`.
  if (text.complete) {
    walk.piece_quotes = QuoteState{};
  } else if (walk.rules.skip_quoted && stop > 0) {
    pass_quoted(span.data(), stop - 1, walk.piece_quotes, nullptr, true);
  }
  walk.searched -= advance_text_window(walk.window, from + stop);
  walk.line_open = !text.complete;
  if (text.complete) ++walk.texts;
  return true;
}

}  // namespace

bool names_text_file(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '-';
}

std::string input_file_name(const std::string& argument) {
  return names_text_file(argument) ? argument.substr(1) : argument;
}

std::string open_input_walk(const std::string& argument, InputWalk& walk) {
  walk.text_file = names_text_file(argument);
  walk.name = input_file_name(argument);
  // A text file is read once, line by line, so a pipe or device will do.
  if (walk.text_file) {
    walk.in = open_input_file(walk.name.c_str());
    walk.window.in = walk.in.get();
    return walk.in ? "" : open_failure_reason(errno);
  }
  std::string reason = worksheet_file_fault(walk.name.c_str());
  if (!reason.empty()) return reason;
  walk.in = open_file(walk.name.c_str(), "rb");
  if (!walk.in) return std::strerror(errno);
  return open_worksheet_walk(walk);
}

bool next_translated_text(InputWalk& walk, const SearchEngine& search, TranslatedText& text) {
  if (!walk.fault.empty()) return false;
  return walk.text_file ? next_text_piece(walk, search, text) : next_label(walk, search, text);
}

}  // namespace keyswap
