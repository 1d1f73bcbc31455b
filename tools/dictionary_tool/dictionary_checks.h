// The checks of `keyswap-dict check`: what in a pair of dictionary files
// makes a translation go wrong without a word, found line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary_tool/first_lines.h"
#include "dictionary_tool/shown_text.h"

namespace keyswap {

enum class DictionaryRole { from, to };

// The character set the dictionary is meant for: unknown, or PC code page
// 850 (for version-4 worksheets, whose labels are matched in it).
enum class DictionaryCharset { unknown, pc850 };

enum class Severity { error, warning, note };

struct Finding {
  DictionaryRole file = DictionaryRole::from;
  std::size_t line = 0;  // counted from 1
  // error: the entry cannot work as written; warning: it works, but likely
  // not as meant; note: it works, but the pair cannot be turned around.
  Severity severity = Severity::warning;
  std::string text;
};

// Findings within one line of a file (its bytes as keyswap's reader gives
// them, NUL bytes kept): a byte order mark, a NUL, a lone CR, blanks at
// either end, and bytes 0x80-0xFF that do not suit `charset`. Entries are
// quoted as `shown` shows them.
void check_line(DictionaryRole role, std::size_t line, std::string_view text,
                DictionaryCharset charset, const ShownText& shown, std::vector<Finding>& findings);

// The entry that a from-line and its to-line make, as read_dict_entry
// makes it; `to` is null when the to dictionary has no line left.
KeywordPair entry_of_lines(std::string_view from, const std::string_view* to);

// What the pairs seen so far leave for the next: the first line of each
// keyword, and of each replacement that a translation inserts (both ASCII
// case aside).
struct PairHistory {
  FirstLines keywords;
  FirstLines replacements;
};

// Findings between the from-line and the to-line of `line`: empty and
// duplicate keywords, identical pairs, and replacements shared with an
// earlier keyword (a note). `to` is null when the to dictionary has no line
// left.
void check_pair(PairHistory& history, std::size_t line, std::string_view from,
                const std::string_view* to, const ShownText& shown, std::vector<Finding>& findings);

// The error for line counts that differ, on the first line the shorter
// file lacks.
Finding line_count_finding(std::size_t from_count, std::size_t to_count);

// The error for a byte 0x1A on `line` that more bytes follow, which keyswap
// never reads; `line_ends` counts the LFs among them.
Finding cut_finding(DictionaryRole role, std::size_t line, std::uint64_t line_ends);

// `bytes` in single quotes, as `shown` shows them: bytes 0x80-0xFF in the
// reader's letters where it knows their code page, controls and any other
// byte as \xHH, a backslash doubled.
std::string quoted(std::string_view bytes, const ShownText& shown);

}  // namespace keyswap
