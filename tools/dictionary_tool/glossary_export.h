// A dictionary pair written back as a UTF-8 glossary: a header line
// naming the columns ("from,to" unless told otherwise), then one record per line of the from
// dictionary, its term and the to dictionary's line of the same number, CR LF after each record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/code_page.h"
#include "dictionary_tool/dictionary_checks.h"

namespace keyswap {

// The lines of one dictionary file as keyswap reads them: without line
// ends, NUL bytes kept, nothing from a byte 0x1A on.
struct DictionaryLines {
  std::vector<std::string> lines;
};

struct ExportFault {
  DictionaryRole file = DictionaryRole::from;
  std::size_t line = 0;  // counted from 1
  std::string reason;
};

struct ExportedGlossary {
  std::string csv;
  std::vector<ExportFault> faults;  // when there is one, the glossary is not to be written
  // Lines of the to dictionary after the last from line: no keyword uses
  // them, and the glossary leaves them out.
  std::size_t unused_to_lines = 0;
};

// A from line with no to line gets an empty target, which keyswap reads as
// the keyword left as it stands. A NUL byte is a fault: keyswap reads a
// line only up to it.
// `header` is the header line without its line end, as CSV.
ExportedGlossary export_glossary(const DictionaryLines& from, const DictionaryLines& to,
                                 CodePage page, std::string_view header = "from,to");

}  // namespace keyswap
