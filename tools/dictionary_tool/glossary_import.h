// A glossary's two columns turned into the two dictionaries: each term
// checked for what a dictionary line cannot hold and converted to the
// chosen code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/code_page.h"
#include "dictionary_tool/glossary_reader.h"

namespace keyswap {

// The longest line keyswap reads whole from a dictionary: a longer one is
// read in pieces, each a line of its own, which shifts every later pair.
inline constexpr std::size_t LONGEST_DICTIONARY_LINE = 117;

enum class HeaderChoice { automatic, header, none };

struct ImportOptions {
  CodePage page = CodePage::cp850;
  std::size_t from_column = 1;  // counted from 1
  std::size_t to_column = 2;
  HeaderChoice header = HeaderChoice::automatic;
};

struct GlossaryFault {
  std::size_t at = 0;  // offset in the glossary
  std::size_t line = 1;
  std::size_t column = 1;
  std::string reason;
};

// Faults past this many are counted, not kept: a file that is no glossary
// at all costs no more than this.
inline constexpr std::size_t FAULTS_KEPT = 1000;

struct ImportedGlossary {
  std::string from;  // the dictionaries' text, each line ended by LF
  std::string to;
  std::uint64_t pairs = 0;  // term pairs written to them
  bool header = false;      // the first record was taken as the header
  // The first record was taken as a term pair though it looks like a
  // header: two capitalised words without digits.
  bool header_like = false;
  std::vector<GlossaryFault> faults;
  std::uint64_t faults_left_out = 0;  // beyond FAULTS_KEPT
  bool read_failed = false;           // the stream could not be read to its end
  int read_error = 0;
};

// Whether a record's two terms name the columns: each of them, blanks
// around it ignored and in any case, is a column name (source, target,
// from, to, term, translation, keyword, replacement, original, "source
// term", "target term"), has the shape of a language tag (two or three
// letters, then optionally subtags after '-' or '_': en, de, en-US, de_CH)
// or is a language's name (English, Deutsch, Français, ...).
bool names_columns(std::string_view from, std::string_view to);

// Whether two terms look like the names of columns though names_columns
// does not take them: each one word with a capital first letter, no digit.
bool looks_like_header(std::string_view from, std::string_view to);

// Reads the glossary from `file` record by record and builds both
// dictionaries, holding no more of the file than its longest record.
// Records whose two terms are both empty are skipped. Every fault is
// collected (the first FAULTS_KEPT of them); when there is one, the
// dictionaries are not to be written. `expected_size`, the file's size
// when known, lets the dictionaries' room be set aside at once.
ImportedGlossary import_glossary(std::FILE* file, const ImportOptions& options,
                                 std::uint64_t expected_size = 0);

// The same for a glossary held in memory.
ImportedGlossary import_glossary(std::string_view bytes, const ImportOptions& options);

}  // namespace keyswap
