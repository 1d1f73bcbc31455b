// A glossary's two columns turned into the two dictionaries: each term
// checked for what a dictionary line cannot hold and converted to the
// chosen code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/code_page.h"
#include "dictionary_tool/glossary_csv.h"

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
  std::string reason;
};

struct ImportedGlossary {
  std::string from;  // the dictionaries' text, each line ended by LF
  std::string to;
  bool header = false;  // the first record was taken as the header
  std::vector<GlossaryFault> faults;
};

// Whether a record names the two columns: each of the two fields, blanks
// around it ignored and in any case, is a column name (source, target,
// from, to, term, translation, keyword, replacement, original, "source
// term", "target term") or has the shape of a language tag (two or three
// letters, then optionally subtags after '-' or '_': en, de, en-US, de_CH).
bool names_columns(const CsvRecord& record, std::size_t from_column, std::size_t to_column);

// Reads the glossary and builds both dictionaries. Records whose two terms
// are both empty are skipped. Every fault is collected; when there is one,
// the dictionaries are not to be written.
ImportedGlossary import_glossary(std::string_view bytes, const ImportOptions& options);

}  // namespace keyswap
