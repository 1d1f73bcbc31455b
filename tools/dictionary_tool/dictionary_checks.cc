#include "dictionary_tool/dictionary_checks.h"

#include <algorithm>
#include <string_view>

#include "dictionary/ascii.h"
#include "dictionary_tool/language_names.h"

namespace keyswap {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The length of the UTF-8 sequence of two to four bytes starting at `at`,
// or 0 when none starts there.
std::size_t utf8_sequence_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

struct HighBytes {
  bool utf8 = false;   // at least one UTF-8 sequence
  bool other = false;  // at least one byte 0x80-0xFF outside such sequences
};

HighBytes high_bytes_in(std::string_view text) {
  HighBytes found;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t sequence = utf8_sequence_at(text, at);
    if (sequence > 0) {
      found.utf8 = true;
      at += sequence;
    } else {
      found.other = true;
      ++at;
    }
  }
  return found;
}

struct LineChecker {
  DictionaryRole role;
  DictionaryCharset charset;
  const ShownText& shown;
  std::vector<Finding>& findings;

  const char* what() const { return role == DictionaryRole::from ? "keyword" : "replacement"; }
  void add(std::size_t line, bool error, std::string text) const {
    findings.push_back(
        Finding{role, line, error ? Severity::error : Severity::warning, std::move(text)});
  }
};

void check_blanks(const LineChecker& checker, std::size_t line, std::string_view entry) {
  if (entry.empty()) return;
  const bool leading = is_blank(entry.front());
  const bool trailing = is_blank(entry.back());
  if (!leading && !trailing) return;
  const char* where = leading && trailing ? "begins and ends" : leading ? "begins" : "ends";
  std::string text = std::string(checker.what()) + " " + quoted(entry, checker.shown) + " " +
                     where + " with a blank, which is part of it: ";
  if (checker.role == DictionaryRole::to) {
    text += "the blank is inserted with it";
  } else {
    text += "it matches only where the text has the blank too";
  }
  checker.add(line, false, std::move(text));
}

void check_charset(const LineChecker& checker, std::size_t line, std::string_view entry) {
  const HighBytes high = high_bytes_in(entry);
  const std::string subject = std::string(checker.what()) + " " + quoted(entry, checker.shown);
  if (checker.role == DictionaryRole::to) {
    if (high.utf8 && checker.charset == DictionaryCharset::pc850) {
      checker.add(line, false,
                  subject +
                      " holds UTF-8 text: a version-4 worksheet gets the PC code page 850 "
                      "characters of its bytes instead");
    }
    return;
  }
  if (checker.charset == DictionaryCharset::pc850) {
    if (high.utf8) {
      checker.add(line, true,
                  subject +
                      " holds UTF-8 text, which never matches a label of a version-4 worksheet: "
                      "those are matched in PC code page 850");
    }
    return;
  }
  if (high.utf8) {
    checker.add(line, false,
                subject +
                    " holds UTF-8 text: it matches text files and worksheets written in UTF-8, "
                    "but never a label of a version-4 worksheet, which is matched in PC code "
                    "page 850 (say --charset=850 to check a dictionary meant for those)");
  } else if (high.other) {
    checker.add(line, false,
                subject +
                    " holds bytes 0x80-0xFF that are not UTF-8; if the dictionary is in PC code "
                    "page 850 for version-4 worksheets, say --charset=850");
  }
}

void check_one_line(const LineChecker& checker, std::size_t line, std::string_view entry) {
  if (line == 1 && entry.starts_with(BYTE_ORDER_MARK)) {
    checker.add(line, true,
                checker.role == DictionaryRole::from
                    ? "the file starts with a UTF-8 byte order mark (EF BB BF), which becomes part "
                      "of the first keyword: it never matches"
                    : "the file starts with a UTF-8 byte order mark (EF BB BF), which becomes part "
                      "of the first replacement and is inserted with it");
    entry.remove_prefix(BYTE_ORDER_MARK.size());
  }
  const std::size_t nul = entry.find('\0');
  if (nul != std::string_view::npos) {
    checker.add(line, true,
                std::string("a NUL byte ends the ") + checker.what() + " " +
                    quoted(entry.substr(0, nul), checker.shown) + " here: the rest of the line, " +
                    quoted(entry.substr(nul + 1), checker.shown) + ", is dropped");
    entry = entry.substr(0, nul);
  }
  if (entry.find('\r') != std::string_view::npos) {
    checker.add(line, false,
                std::string("a CR that does not end the line is part of the ") + checker.what() +
                    " " + quoted(entry, checker.shown));
  }
  check_blanks(checker, line, entry);
  check_charset(checker, line, entry);
}

void lowercase(std::string& text) {
  for (char& c : text) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
}

std::string_view up_to_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

// A note when the replacement that `entry` inserts is already that of an
// earlier keyword (ASCII case aside, as a translation back would match it):
// a translation back would take both to the earlier keyword.
void check_shared_replacement(PairHistory& history, std::size_t line, const KeywordPair& entry,
                              bool empty_to_line, const ShownText& shown,
                              std::vector<Finding>& findings) {
  const Sighting first = see_text(history.replacements, entry.to_word, line);
  if (first.first) return;
  std::string text = empty_to_line ? "the empty to-line stands for the keyword itself, " +
                                         quoted(entry.to_word, shown) + ", which"
                                   : quoted(entry.to_word, shown);
  text += " is also the replacement of line " + std::to_string(first.line);
  if (first.as_first != entry.to_word)
    text += ", " + quoted(first.as_first, shown) + ", case aside";
  findings.push_back(Finding{DictionaryRole::from, line, Severity::note,
                             text + ": a translation back cannot tell them apart"});
}

}  // namespace

void check_line(DictionaryRole role, std::size_t line, std::string_view text,
                DictionaryCharset charset, const ShownText& shown, std::vector<Finding>& findings) {
  check_one_line(LineChecker{role, charset, shown, findings}, line, text);
}

KeywordPair entry_of_lines(std::string_view from, const std::string_view* to) {
  KeywordPair entry;
  const std::string_view from_text = up_to_nul(from);
  entry.keeps_occurrence = to == nullptr;
  if (to != nullptr) {
    const std::string_view to_text = up_to_nul(*to);
    entry.to_word = std::string(to_text.empty() ? from_text : to_text);
  }
  entry.from_word = std::string(from_text);
  lowercase(entry.from_word);
  return entry;
}

void check_pair(PairHistory& history, std::size_t line, std::string_view from,
                const std::string_view* to, const ShownText& shown,
                std::vector<Finding>& findings) {
  const KeywordPair entry = entry_of_lines(from, to);
  const bool has_to_line = to != nullptr && !to->empty();
  if (entry.from_word.empty()) {
    std::string text = "empty keyword: it never matches";
    if (has_to_line) {
      text += ", and the replacement " + quoted(*to, shown) + " on its line is never used";
    }
    findings.push_back(Finding{DictionaryRole::from, line, Severity::warning, std::move(text)});
    return;
  }
  const Sighting earlier = see_text(history.keywords, entry.from_word, line);
  const bool added = earlier.first;
  if (!added) {
    findings.push_back(Finding{DictionaryRole::from, line, Severity::warning,
                               "keyword " + quoted(entry.from_word, shown) +
                                   " is the same as on line " + std::to_string(earlier.line) +
                                   " (ASCII case aside), which always wins: this line is "
                                   "never used"});
  }
  if (has_to_line && from == *to) {
    findings.push_back(Finding{DictionaryRole::from, line, Severity::warning,
                               "the replacement is the keyword itself, " +
                                   quoted(entry.to_word, shown) +
                                   ": the pair changes nothing but the case of what it matches"});
  }
  // A glossary's header of language names imported as a pair rewrites
  // every label word that names the first language.
  if (has_to_line && is_language_name(up_to_nul(from)) && is_language_name(up_to_nul(*to))) {
    findings.push_back(Finding{DictionaryRole::from, line, Severity::note,
                               "the keyword " + quoted(up_to_nul(from), shown) +
                                   " and its replacement " + quoted(up_to_nul(*to), shown) +
                                   " are names of languages: a glossary's header taken as a term "
                                   "pair?"});
  }
  // Only a replacement a translation inserts can be mistaken on the way back.
  if (added && !entry.keeps_occurrence) {
    check_shared_replacement(history, line, entry, up_to_nul(*to).empty(), shown, findings);
  }
}

Finding line_count_finding(std::size_t from_count, std::size_t to_count) {
  const std::string counts = std::to_string(from_count) + " lines in the from dictionary, " +
                             std::to_string(to_count) + " in the to dictionary: ";
  // Either way a line left out or added further up pairs every later
  // keyword with the replacement of its neighbour.
  const std::string shift =
      "; if a line is missing or extra higher up, every pair after it is shifted by one";
  if (from_count > to_count) {
    return Finding{DictionaryRole::from, to_count + 1, Severity::error,
                   counts +
                       "the keywords from this line on have no replacement and are left as "
                       "they stand" +
                       shift};
  }
  return Finding{DictionaryRole::to, from_count + 1, Severity::error,
                 counts + "the replacements from this line on are never used" + shift};
}

Finding cut_finding(DictionaryRole role, std::size_t line, std::uint64_t line_ends) {
  return Finding{role, line, Severity::error,
                 "a byte 0x1A ends the file here: the rest of the file (" +
                     std::to_string(line_ends) + " more line ends) is never read"};
}

std::string quoted(std::string_view bytes, const ShownText& shown) {
  std::string text = "'";
  text += shown_line(shown, bytes);
  text += '\'';
  return text;
}

}  // namespace keyswap
