#include "dictionary_tool/input_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/worksheet_input.h"
#include "dictionary/dictionary.h"
#include "dictionary_tool/input_files.h"
#include "i18n/localized.h"
#include "search/letter_case.h"
#include "worksheet/charset.h"
#include "worksheet/label_body.h"
#include "worksheet/label_rules.h"
#include "worksheet/record_format.h"

namespace keyswap {

namespace {

std::string open_worksheet_walk(InputWalk& walk) {
  // The stream's own buffer serves only the version word: the walk and the
  // scans of the headers read in blocks of their own, straight from the
  // file, so a buffer of a few bytes keeps the version word the only bytes
  // read again.
  std::setvbuf(walk.in.get(), walk.version_buffer.data(), _IOFBF, walk.version_buffer.size());
  WorksheetInput sheet = classify_worksheet_input(walk.in.get(), walk.name);
  if (sheet.refusal) return sheet.refusal->reason;
  if (walk.check_structure_first) {
    std::string fault = worksheet_structure_fault(walk.in.get());
    if (!fault.empty()) return fault;
  }
  walk.settings = sheet.settings;
  // The walk's block (and the batch's copy of it) need be no larger than
  // the file: a folder of small worksheets is walked without a megabyte
  // made and cleared for each.
  struct stat status {};
  const std::uint64_t size = ::fstat(::fileno(walk.in.get()), &status) == 0
                                 ? static_cast<std::uint64_t>(status.st_size)
                                 : UNKNOWN_SIZE;
  walk.records = start_walk(walk.in.get(), walk.name, nullptr, walk.settings, size);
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
bool outgrows_record(InputWalk& walk, const SearchEngine& search, std::string_view body) {
  if (walk.growth == 0) walk.growth = largest_growth(*search.dictionary);
  // The text is shorter than the body and its room at least what the body
  // leaves of a record: most labels are told apart without finding their
  // NUL.
  if (body.size() <= LABEL_TEXT_OFFSET ||
      (body.size() - LABEL_TEXT_OFFSET) * walk.growth <= MAX_RECORD_LENGTH - body.size()) {
    return false;
  }
  const LabelBody label = split_label_body(body);
  if (!translatable(label)) return false;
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
  walk.fault = localized_format(
      "the translation of record %s is longer than a record can be "
      "(65535 bytes), and keyswap stops there with \"Label too long\"",
      {place.empty() ? "?" : std::to_string(place[0].record)});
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
    if (!outgrows_record(walk, search, body_at(block, batch.spots[i]))) continue;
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

// Whether the label at batch.spots[spot] has text to translate: it is
// then the next of the batch's texts, which are in the order of its labels.
bool is_next_text(const InputWalk& walk, std::size_t spot) {
  const std::vector<TextSpot>& texts = walk.batch.texts;
  return walk.label_next < texts.size() &&
         texts[walk.label_next].header == walk.batch.spots[spot].at;
}

bool next_label(InputWalk& walk, const SearchEngine& search, TranslatedText& text) {
  while (walk.batch_next == walk.batch.spots.size()) {
    if (!next_batch(walk, search)) {
      if (walk.overgrown) stop_at_overgrown_label(walk);
      return false;
    }
  }
  const std::string_view block = walk.records.block;
  const std::size_t spot = walk.batch_next++;
  text.number = walk.texts++;
  if (!is_next_text(walk, spot)) {
    text.before = split_label_body(body_at(block.data(), walk.batch.spots[spot])).text;
    text.replacements = {};
    text.after = text.before;
    text.changed = false;
    text.readable = 0;
    return true;
  }
  const TextSpot& at = walk.batch.texts[walk.label_next];
  const TranslatedLabel& translated = walk.batch.labels[walk.label_next++];
  text.before = block.substr(at.text, at.end - at.text);
  text.after = std::string_view(walk.batch_output).substr(translated.text, translated.size);
  text.replacements = label_replacements(walk.batch, translated);
  text.changed = !text.replacements.empty() && text.after != text.before;
  // The text lies in the walk's block, which has slack behind its end.
  text.readable = block.size() - at.end;
  return true;
}

// Hands out the next line of `piece`, or the part of it the piece holds:
// the bytes between its replacements stand in the translation as they do
// in the source, and each replacement takes its replacement's length (or
// the occurrence's, where it keeps occurrences), so the line's translation
// is found in the piece's by counting. No keyword holds a line end, so no
// replacement spans one.
void hand_out_line(InputWalk& walk, const SearchEngine& search, const TextPiece& piece,
                   bool last_piece, TranslatedText& text) {
  const std::string_view source = piece.source;
  const std::size_t line_end = source.find('\n', walk.at);
  const std::size_t end = line_end == std::string_view::npos ? source.size() : line_end + 1;
  const std::vector<DictEntry>& entries = search.dictionary->entries;
  std::size_t out_end = walk.out_at + (end - walk.at);
  walk.replacements.clear();
  while (walk.made < piece.replacements.size() && piece.replacements[walk.made].start < end) {
    Replacement made = piece.replacements[walk.made++];
    const DictEntry& entry = entries[made.entry];
    if (!entry.keeps_occurrence) out_end = out_end - made.length + entry.to_word.size();
    made.start -= walk.at;
    walk.replacements.push_back(made);
  }
  text.before = source.substr(walk.at, end - walk.at);
  text.after = piece.translated.substr(walk.out_at, out_end - walk.out_at);
  text.replacements = walk.replacements;
  text.changed = text.after != text.before;
  text.number = walk.texts;
  text.continues = walk.line_open;
  text.complete = line_end != std::string_view::npos ||
                  (last_piece && end == source.size() && text_walk_ended(walk.text_walk));
  text.readable = 0;
  walk.at = end;
  walk.out_at = out_end;
  walk.line_open = !text.complete;
  if (text.complete) ++walk.texts;
}

void start_piece(InputWalk& walk, std::size_t piece) {
  walk.piece = piece;
  walk.at = text_piece(walk.text_walk, piece).begin;
  walk.out_at = 0;
  walk.made = 0;
}

// The text file is translated block by block as keyswap translates it, and
// each block's translation handed out a line at a time: a line the block
// does not hold whole, or whose translation passes the output limit, in
// pieces where the translation stopped.
bool next_text_piece(InputWalk& walk, const SearchEngine& search, TranslatedText& text) {
  for (;;) {
    if (walk.block_ready) {
      const std::size_t count = walk.text_walk.translated.count;
      const TextPiece piece = text_piece(walk.text_walk, walk.piece);
      if (walk.at < piece.source.size()) {
        hand_out_line(walk, search, piece, walk.piece + 1 == count, text);
        return true;
      }
      if (walk.piece + 1 < count) {
        start_piece(walk, walk.piece + 1);
        continue;
      }
    }
    // The rules are the caller's, set before the first text.
    if (!walk.text_walk.started) walk.text_walk.rules = walk.rules;
    const TextStep step = next_text_block(walk.text_walk, search, walk.scratch);
    if (step == TextStep::end) return false;
    if (step == TextStep::read_failed) {
      walk.fault = std::string("cannot be read: ") + std::strerror(walk.text_walk.error);
      return false;
    }
    walk.block_ready = true;
    start_piece(walk, 0);
  }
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
    walk.text_walk.window.in = walk.in.get();
    return walk.in ? "" : open_failure_reason(errno);
  }
  std::string reason = worksheet_file_fault(walk.name.c_str());
  if (!reason.empty()) return reason;
  walk.in = open_file(walk.name.c_str(), "rb");
  if (!walk.in) return std::strerror(errno);
  return open_worksheet_walk(walk);
}

bool next_translated_batch(InputWalk& walk, const SearchEngine& search, TranslatedBatch& batch) {
  if (!walk.fault.empty() || walk.text_file) return false;
  // Labels of a batch already begun are handed out one by one first.
  if (walk.batch_next != walk.batch.spots.size()) return false;
  if (!next_batch(walk, search)) {
    if (walk.overgrown) stop_at_overgrown_label(walk);
    return false;
  }
  const LabelBatch& labels = walk.batch;
  batch.block = walk.records.block;
  batch.spots = labels.spots;
  batch.texts = labels.spots.empty() ? std::span<const TextSpot>() : std::span(labels.texts);
  batch.labels =
      labels.spots.empty() ? std::span<const TranslatedLabel>() : std::span(labels.labels);
  batch.output = walk.batch_output;
  batch.first_number = walk.texts;
  walk.texts += labels.spots.size();
  walk.batch_next = labels.spots.size();
  walk.label_next = batch.labels.size();
  return true;
}

bool next_translated_text(InputWalk& walk, const SearchEngine& search, TranslatedText& text) {
  if (!walk.fault.empty()) return false;
  return walk.text_file ? next_text_piece(walk, search, text) : next_label(walk, search, text);
}

}  // namespace keyswap
