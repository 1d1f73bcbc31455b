// What `keyswap-dict coverage` gathers while it walks its inputs, and the
// report it makes of it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dictionary_tool/input_files.h"
#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/shown_text.h"
#include "dictionary_tool/word_counts.h"
#include "dictionary_tool/word_letters.h"
#include "search/translation_rules.h"

namespace keyswap {

struct FileCoverage {
  std::string name;           // as given, "-NAME" for a text file
  std::uint64_t texts = 0;    // labels, or lines of a text file
  std::uint64_t changed = 0;  // of them, those the translation rewrites
  std::uint64_t replacements = 0;
  // Texts that hold a word no keyword covered (numbers and cell
  // references aside): what is left to translate.
  std::uint64_t left = 0;
  // Texts with anything to translate: changed, left, or both.
  std::uint64_t to_translate = 0;
  bool pc850 = false;  // a version-4 worksheet: its text is in PC code page 850
  std::string fault;   // why the file could not be walked (whole or in part)
};

// How far a file's translation has come: no replacement yet, some texts
// still holding untranslated words, or none.
enum class FileState { not_started, partly_done, nothing_left };
FileState file_state(const FileCoverage& file);
// "not started", "partly done", "nothing left".
const char* file_state_text(FileState state);

struct LongLabel {
  std::size_t file = 0;     // index in Coverage::files
  std::uint64_t label = 0;  // the label's number in its file, from 0
  LabelPlace place;         // its record and cell
  std::size_t length = 0;   // of the translated text
  std::size_t limit = 0;    // what a worksheet of its kind allows
};

// A word is counted by at most this many of its bytes, followed by "...":
// longer than any label, so only a text file can hold one, and a text
// file's words are then held in bounded memory however long they are.
inline constexpr std::size_t LONGEST_COUNTED_WORD = std::size_t{1} << 16;

// The word that ends a piece of a line and may go on in the next piece.
struct CarriedWord {
  bool held = false;
  std::string bytes;     // one byte more than LONGEST_COUNTED_WORD at most
  bool covered = false;  // a replacement covered part of it
};

// The code pages coverage reads its texts in: a version-4 worksheet's in PC
// code page 850, other files' and the dictionaries' in the one --charset
// names (UTF-8, taken as it is, when it names none).
struct CoveragePages {
  CodePage other = CodePage::none;
  bool given = false;  // --charset named `other`
};

struct Coverage {
  CoveragePages pages;
  // PC code page 850's letters, read where a version-4 worksheet stores
  // them: in the worksheet set.
  PageLetters worksheet_letters;
  PageLetters other_letters;
  // The file being walked: its letters, and whether its text is in the
  // worksheet set, matched (and its words read) in PC code page 850.
  const PageLetters* letters = nullptr;
  bool sheet_text = false;
  bool high_text = false;  // the text being counted has bytes 0x80-0xFF
  std::string form;        // a word with letters beyond ASCII, as it is counted
  std::vector<FileCoverage> files;
  std::vector<std::uint64_t> replaced;  // per entry of the dictionary, in list order
  WordCounts uncovered;                 // words of texts outside every replacement
  // What the file being walked adds to `uncovered` and `replaced`, kept
  // apart until its walk has ended well: a worksheet is read once, and one
  // found cut short half way adds nothing (add_file_words). Its words are
  // counted as the file stores them, ASCII lowercased, a word's small UTF-8
  // form made once for each word as they are added; those too long for
  // that to be exact are counted formed, in file_formed.
  WordCounts file_words;
  bool file_high = false;  // file_words holds words with letters beyond ASCII
  WordCounts file_formed;
  std::vector<std::uint64_t> file_replaced;  // zero but for file_entries
  std::vector<std::uint32_t> file_entries;   // the entries the file replaced, each once
  CarriedWord carried;
  std::string scanned;  // a copy of a text to scan for words, when it needs one
  std::vector<LongLabel> long_labels;
};

// An empty report for the entries of `numbered`.
Coverage start_coverage(const NumberedDictionary& numbered, CoveragePages pages = {});

// The code page of the dictionaries as the report shows them: the one
// --charset names, else PC code page 850 when a version-4 worksheet was
// covered, else UTF-8.
CodePage dictionary_page(const Coverage& coverage);

// Walks the input named by `argument`, translated under `rules`, and adds
// what it finds to `coverage`; a file that cannot be walked gets its fault
// recorded.
void cover_input(Coverage& coverage, NumberedDictionary& numbered, const std::string& argument,
                 const TranslationRules& rules = TranslationRules{});

// Adds one translated text's words outside its replacements, numbers and
// cell references aside; true when there was one. A keyword without a
// replacement line leaves its occurrence as it stands, so its words stay
// uncovered. A word that a piece of a line ends with is held until the
// next piece shows whether it goes on. Words with letters beyond ASCII are
// counted small, in UTF-8.
bool count_uncovered_words(Coverage& coverage, const Dictionary& dictionary,
                           const TranslatedText& text);

// The entries of `numbered` in dictionary-line order.
std::vector<std::size_t> entries_in_line_order(const NumberedDictionary& numbered);

// Adds the words counted for the file being walked to `into`, each by its
// small UTF-8 form, and empties the file's tables for the next.
void add_file_words(Coverage& coverage, WordCounts& into);

// Writes the report: as aligned tables, its text in the reader's set and
// its figures grouped as the reader groups them, or as tab-separated
// tables in UTF-8 (each with a header line, separated by an empty line).
void write_coverage(std::FILE* out, Coverage& coverage, const NumberedDictionary& numbered,
                    bool tsv, const Reader& reader = Reader{});

}  // namespace keyswap
