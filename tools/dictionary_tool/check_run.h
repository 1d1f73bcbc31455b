// `keyswap-dict check` over two dictionary files read line by line in step:
// the memory it holds grows with the findings it prints, not with the
// files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "dictionary_tool/dictionary_checks.h"
#include "dictionary_tool/dictionary_source.h"
#include "dictionary_tool/shown_text.h"

namespace keyswap {

struct CheckReport {
  std::uint64_t findings = 0;  // errors and warnings; notes do not count
  bool from_failed = false;    // a file could not be read to its end
  bool to_failed = false;
};

// Checks the lines of each source that opened (its fault empty), and the
// pairs when both did, and writes the findings to `out` as
// "NAME:LINE: error: ..." sorted by file (the from dictionary first) and
// line; with `quiet`, writes nothing and only counts them. Entries are
// quoted as `shown` shows them, the files' names as `names` shows them. A
// source that fails on the way (a read fails, it passes the size limit)
// keeps its fault.
CheckReport run_check(DictionarySource& from, DictionarySource& to, DictionaryCharset charset,
                      bool quiet, std::FILE* out, const ShownText& shown, const ShownText& names);

}  // namespace keyswap
