// One input of coverage or preview walked as keyswap translates it, text by
// text, without writing anything: a worksheet label by label through the
// worksheet library, or a text file ("-NAME", as keyswap takes it) through
// keyswap's text walk, line by line.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_walk.h"
#include "platform/file.h"
#include "search/substitute.h"
#include "search/translation_rules.h"
#include "worksheet/label_batch.h"
#include "worksheet/worksheet.h"

namespace keyswap {

struct InputWalk {
  InputWalk() = default;
  // A worksheet's stream reads through version_buffer, which stays where
  // it is: a walk is neither copied nor moved.
  InputWalk(const InputWalk&) = delete;
  InputWalk& operator=(const InputWalk&) = delete;
  InputWalk(InputWalk&&) = delete;
  InputWalk& operator=(InputWalk&&) = delete;
  ~InputWalk() = default;

  std::string name;  // the file's name, without the "-" of a text file
  bool text_file = false;
  // Set by the caller before the first text: the rules the texts are
  // translated under, as keyswap-batch takes them.
  TranslationRules rules{};
  // Set by the caller before the walk opens: a worksheet is read to its end
  // record before it is walked, so that a walk never fails half way. A
  // caller that keeps what a walk finds apart until it has ended, and asks
  // worksheet_structure_fault when it fails, clears it and reads the file
  // once.
  bool check_structure_first = true;
  std::array<char, 64> version_buffer{};  // a worksheet's stream's buffer; outlives `in`
  FilePtr in;
  WorksheetSettings settings;  // the worksheet's, set for the whole walk
  std::string fault;           // why the walk stopped early, if it did

  // A worksheet's walk: labels are translated in batches, as keyswap
  // translates them, and handed out one by one.
  RecordWalk records;
  LabelBatch batch;
  bool batch_started = false;
  std::string batch_output;    // the batch's records, translated
  std::size_t batch_next = 0;  // the next label of `batch` to hand out
  std::size_t label_next = 0;  // the next of batch.labels
  // The label after the batch's last translates to more than a record can
  // hold: the walk stops there.
  bool overgrown = false;
  std::size_t growth = 0;  // largest replacement-to-keyword ratio; 0: not yet known

  // A text file's walk: keyswap's text walk, each block's pieces taken
  // apart line by line.
  TextWalk text_walk;
  std::size_t piece = 0;                  // the piece of the block being handed out
  std::size_t at = 0;                     // where in the piece's source the next line piece begins
  std::size_t out_at = 0;                 // where in the piece's translation
  std::size_t made = 0;                   // the piece's replacements handed out so far
  bool block_ready = false;               // a block's pieces are being handed out
  bool line_open = false;                 // the last piece handed out did not end its line
  std::vector<Replacement> replacements;  // of a line's piece
  SearchScratch scratch;
  std::uint64_t texts = 0;  // labels or lines handed out whole so far
};

// One text and its translation, or a piece of a text file's line: a long
// line, or one whose translation grows large, is handed out in pieces, so
// that what is held does not grow with line length or expansion. The views
// stay valid until the next call.
struct TranslatedText {
  std::string_view before;                    // the bytes as stored in the file
  std::string_view after;                     // as the translation writes it
  std::span<const Replacement> replacements;  // starts counted in `before`
  bool changed = false;                       // the translation writes other bytes for it
  std::uint64_t number = 0;                   // label or line, counted from 0
  bool continues = false;                     // a piece after the first of its line
  bool complete = true;                       // the text ends with this piece
  // Bytes after `before` in memory that may be read (they are not part of
  // it), for loads of whole words: at least WALK_BLOCK_SLACK for labels
  // with text to translate, 0 for others.
  std::size_t readable = 0;
};

// A batch of a worksheet's labels, translated: every label of the batch
// where it lies in the walk's block, and of them those with text to
// translate, each with its translation. The views stay valid until the
// next call.
struct TranslatedBatch {
  // The walk's block; at least WALK_BLOCK_SLACK bytes behind every text
  // may be read.
  std::string_view block;
  std::span<const LabelSpot> spots;         // every label, in file order
  std::span<const TextSpot> texts;          // those with text to translate, in that order
  std::span<const TranslatedLabel> labels;  // texts[k] translated (label_replacements)
  std::string_view output;                  // where the translated texts lie
  std::uint64_t first_number = 0;           // spots[0]'s label number, from 0
};

// Whether `argument` names a text file ("-NAME", as keyswap takes it), and
// the name of the file it names.
bool names_text_file(const std::string& argument);
std::string input_file_name(const std::string& argument);

// Opens `argument` (a worksheet, or "-NAME" for the text file NAME) and
// checks what can be checked before a walk: a text file that opens (a pipe
// or device will do), a worksheet that is a regular file of a version
// keyswap translates whose records reach the end record (unless
// walk.check_structure_first is cleared). Returns why it cannot be walked,
// or empty.
std::string open_input_walk(const std::string& argument, InputWalk& walk);

// The next text (or piece of a line) of the walk, translated; false at the
// end of the input or when `walk.fault` has been set. walk_input's step.
bool next_translated_text(InputWalk& walk, const SearchEngine& search, TranslatedText& text);

// The next batch of a worksheet's labels, translated: the walk's step a
// batch at a time, for a caller that takes the labels in bulk. False at the
// end of the input, when `walk.fault` has been set, for a text file, and
// while labels of a batch handed out one by one are left. A walk may be
// taken either way, not both at once.
bool next_translated_batch(InputWalk& walk, const SearchEngine& search, TranslatedBatch& batch);

// Walks the input to its end, or until `walk.fault` is set, and hands each
// text (or piece of a line) to `sink` as it is translated: coverage,
// preview and roundtrip pass sinks that collect what they report. What `sink` is handed
// is valid until it returns.
template <typename Sink>
void walk_input(InputWalk& walk, const SearchEngine& search, Sink&& sink) {
  TranslatedText text;
  while (next_translated_text(walk, search, text)) sink(std::as_const(text));
}

}  // namespace keyswap
