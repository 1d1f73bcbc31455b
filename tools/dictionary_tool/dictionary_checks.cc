/*
 * Finds what can go wrong in a pair of dictionary files and hands it back as findings, most of
 * them appended to a list the caller owns. One path judges a line of one file by itself:
 * check_line bundles the settings, and check_one_line trims the entry step by step so that later
 * checks see what is left. The other path, check_pair, joins a from-line and a to-line into one
 * entry and compares it with earlier ones through a PairHistory. Pairs therefore have to come in
 * file order with the same history, or the "first" line it names would be wrong.
 */
#include "dictionary_tool/dictionary_checks.h"

#include <algorithm>
#include <string_view>

#include "dictionary/ascii.h"
#include "dictionary_tool/language_names.h"
#include "encoding/utf8.h"
#include "i18n/localized.h"

namespace keyswap {

namespace {

// These three bytes are themselves a valid UTF-8 sequence. That is why check_one_line takes them
// off before check_charset looks: otherwise a plain ASCII first line would be reported as UTF-8
// text too.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Space and tab alone count. A CR is not a blank here; check_one_line has a finding of its own for
// it.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Both flags can be set for one text: the bytes 84 C3 A9 give `other` for the first byte and
// `utf8` for the two after it.
struct HighBytes {
  bool utf8 = false;   // at least one UTF-8 sequence
  bool other = false;  // at least one byte 0x80-0xFF outside such sequences
};

// Walks the text once, from sequence to sequence. Each turn moves `at` on by at least one byte,
// even where utf8_sequence_length gives 0, so the loop ends on any input; an empty text leaves
// both flags false.
HighBytes high_bytes_in(std::string_view text) {
  HighBytes found;
  for (std::size_t at = 0; at < text.size();) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // for ASCII.
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t sequence = utf8_sequence_length(text, at);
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

// What the checks of one line share. `shown` and `findings` refer to the caller's objects, so a
// checker must not outlive them; add() is const and still grows the caller's list.
struct LineChecker {
  DictionaryRole role;
  DictionaryCharset charset;
  const ShownText& shown;
  std::vector<Finding>& findings;

  const char* what() const {
    return role == DictionaryRole::from ? localized("keyword") : localized("replacement");
  }
  // Makes errors and warnings; a note is pushed directly by the function that finds it.
  void add(std::size_t line, bool error, std::string text) const {
    findings.push_back(
        Finding{role, line, error ? Severity::error : Severity::warning, std::move(text)});
  }
};

// Both ends are tested separately, so an entry of a single space counts as beginning and ending
// with a blank. The empty entry has to leave first, as front() and back() need at least one
// character.
void check_blanks(const LineChecker& checker, std::size_t line, std::string_view entry) {
  if (entry.empty()) return;
  const bool leading = is_blank(entry.front());
  const bool trailing = is_blank(entry.back());
  if (!leading && !trailing) return;
  const char* format = leading && trailing
                           ? localized("%s %s begins and ends with a blank, which is part of it: ")
                       : leading ? localized("%s %s begins with a blank, which is part of it: ")
                                 : localized("%s %s ends with a blank, which is part of it: ");
  // `format` has been through localized() already, hence fill_format and not localized_format.
  std::string text = fill_format(format, {checker.what(), quoted(entry, checker.shown)});
  if (checker.role == DictionaryRole::to) {
    text += localized("the blank is inserted with it");
  } else {
    text += localized("it matches only where the text has the blank too");
  }
  checker.add(line, false, std::move(text));
}

// What a high byte means depends on role and charset. In a to-line, UTF-8 is a warning with pc850
// and nothing is said otherwise. In a from-line with pc850 it is an error, while other high bytes
// pass without a finding. With the charset unknown either kind gives a warning, and UTF-8 goes
// first when a keyword has both.
void check_charset(const LineChecker& checker, std::size_t line, std::string_view entry) {
  const HighBytes high = high_bytes_in(entry);
  const std::string subject = fill_format("%s %s", {checker.what(), quoted(entry, checker.shown)});
  if (checker.role == DictionaryRole::to) {
    if (high.utf8 && checker.charset == DictionaryCharset::pc850) {
      checker.add(line, false,
                  localized_format("%s holds UTF-8 text: a version-4 worksheet gets the PC code "
                                   "page 850 characters of its bytes instead",
                                   {subject}));
    }
    return;
  }
  if (checker.charset == DictionaryCharset::pc850) {
    if (high.utf8) {
      checker.add(line, true,
                  localized_format("%s holds UTF-8 text, which never matches a label of a "
                                   "version-4 worksheet: those are matched in PC code page 850",
                                   {subject}));
    }
    return;
  }
  if (high.utf8) {
    checker.add(line, false,
                localized_format("%s holds UTF-8 text: it matches text files and worksheets "
                                 "written in UTF-8, but never a label of a version-4 worksheet, "
                                 "which is matched in PC code page 850 (say --charset=850 to "
                                 "check a dictionary meant for those)",
                                 {subject}));
  } else if (high.other) {
    checker.add(line, false,
                localized_format("%s holds bytes 0x80-0xFF that are not UTF-8; if the dictionary "
                                 "is in PC code page 850 for version-4 worksheets, say "
                                 "--charset=850",
                                 {subject}));
  }
}

// The order of the steps is part of the result: the mark comes off, the text is cut at the first
// NUL, and CR, blanks and charset are judged on what remains. A line of "ab", a NUL, "c" and a CR
// gets the NUL finding alone, as the CR lies in the dropped rest.
void check_one_line(const LineChecker& checker, std::size_t line, std::string_view entry) {
  if (line == 1 && entry.starts_with(BYTE_ORDER_MARK)) {
    checker.add(line, true,
                checker.role == DictionaryRole::from
                    ? localized("the file starts with a UTF-8 byte order mark (EF BB BF), which "
                                "becomes part of the first keyword: it never matches")
                    : localized("the file starts with a UTF-8 byte order mark (EF BB BF), which "
                                "becomes part of the first replacement and is inserted with it"));
    entry.remove_prefix(BYTE_ORDER_MARK.size());
  }
  const std::size_t nul = entry.find('\0');
  if (nul != std::string_view::npos) {
    checker.add(line, true,
                localized_format("a NUL byte ends the %s %s here: the rest of the line, %s, is "
                                 "dropped",
                                 {checker.what(), quoted(entry.substr(0, nul), checker.shown),
                                  quoted(entry.substr(nul + 1), checker.shown)}));
    entry = entry.substr(0, nul);
  }
  if (entry.find('\r') != std::string_view::npos) {
    checker.add(line, false,
                localized_format("a CR that does not end the line is part of the %s %s",
                                 {checker.what(), quoted(entry, checker.shown)}));
  }
  check_blanks(checker, line, entry);
  check_charset(checker, line, entry);
}

// Goes through unsigned char so that bytes 0x80-0xFF reach ascii_lower as 128-255 and not as
// negative numbers.
void lowercase(std::string& text) {
  for (char& c : text) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
}

// Without a NUL, find gives npos and substr takes the whole text. The result is a view into the
// argument and lives no longer than its bytes.
std::string_view up_to_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

// A note when the replacement that `entry` inserts is already that of an
// earlier keyword (ASCII case aside, as a translation back would match it):
// a translation back would take both to the earlier keyword.
void check_shared_replacement(PairHistory& history, std::size_t line, const KeywordPair& entry,
                              bool empty_to_line, const ShownText& shown,
                              std::vector<Finding>& findings) {
  const Sighting first = see_text(history.replacements, entry.to_word, line);
  if (first.first) return;
  const std::string earlier = std::to_string(first.line);
  std::string text = empty_to_line
                         ? localized_format(
                               "the empty to-line stands for the keyword itself, %s, which is also "
                               "the replacement of line %s",
                               {quoted(entry.to_word, shown), earlier})
                         : localized_format("%s is also the replacement of line %s",
                                            {quoted(entry.to_word, shown), earlier});
  if (first.as_first != entry.to_word) {
    text += localized_format(", %s, case aside", {quoted(first.as_first, shown)});
  }
  text += localized(": a translation back cannot tell them apart");
  findings.push_back(Finding{DictionaryRole::from, line, Severity::note, text});
}

}  // namespace

// The checker is a temporary that lives for this one call, as long as its references are needed.
void check_line(DictionaryRole role, std::size_t line, std::string_view text,
                DictionaryCharset charset, const ShownText& shown, std::vector<Finding>& findings) {
  check_one_line(LineChecker{role, charset, shown, findings}, line, text);
}

// from_text stays a view of the line as written, so an empty to-line takes the keyword in its
// written case: "Total" with an empty to-line gives the from_word "total" and the to_word "Total".
// With `to` null, to_word is not filled in and keeps_occurrence is set.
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

// Records the keyword as it checks it, so a second call for the same line would report a
// duplicate. A repeated keyword still goes through the checks for identical words and language
// names, but its replacement is not recorded, since the earlier line is the one a translation
// uses.
void check_pair(PairHistory& history, std::size_t line, std::string_view from,
                const std::string_view* to, const ShownText& shown,
                std::vector<Finding>& findings) {
  const KeywordPair entry = entry_of_lines(from, to);
  // False both when there is no to-line and when it is empty: neither brings a replacement of its
  // own.
  const bool has_to_line = to != nullptr && !to->empty();
  // Leaves before see_text, so empty keywords do not enter the history and a second one is not
  // called a duplicate of the first.
  if (entry.from_word.empty()) {
    std::string text = localized("empty keyword: it never matches");
    if (has_to_line) {
      text += localized_format(", and the replacement %s on its line is never used",
                               {quoted(*to, shown)});
    }
    findings.push_back(Finding{DictionaryRole::from, line, Severity::warning, std::move(text)});
    return;
  }
  const Sighting earlier = see_text(history.keywords, entry.from_word, line);
  const bool added = earlier.first;
  if (!added) {
    findings.push_back(
        Finding{DictionaryRole::from, line, Severity::warning,
                localized_format("keyword %s is the same as on line %s (ASCII "
                                 "case aside), which always wins: this line is "
                                 "never used",
                                 {quoted(entry.from_word, shown), std::to_string(earlier.line)})});
  }
  // Compares the bytes as written, so case counts: "Total" with "Total" is reported, "total" with
  // "Total" is not.
  if (has_to_line && from == *to) {
    findings.push_back(Finding{DictionaryRole::from, line, Severity::warning,
                               localized_format("the replacement is the keyword itself, %s: the "
                                                "pair changes nothing but the case of what it "
                                                "matches",
                                                {quoted(entry.to_word, shown)})});
  }
  // A glossary's header of language names imported as a pair rewrites
  // every label word that names the first language.
  if (has_to_line && is_language_name(up_to_nul(from)) && is_language_name(up_to_nul(*to))) {
    findings.push_back(
        Finding{DictionaryRole::from, line, Severity::note,
                localized_format("the keyword %s and its replacement %s are "
                                 "names of languages: a glossary's header taken "
                                 "as a term pair?",
                                 {quoted(up_to_nul(from), shown), quoted(up_to_nul(*to), shown)})});
  }
  // Only a replacement a translation inserts can be mistaken on the way back.
  if (added && !entry.keeps_occurrence) {
    check_shared_replacement(history, line, entry, up_to_nul(*to).empty(), shown, findings);
  }
}

Finding line_count_finding(std::size_t from_count, std::size_t to_count) {
  const std::string counts =
      localized_format("%s lines in the from dictionary, %s in the to dictionary: ",
                       {std::to_string(from_count), std::to_string(to_count)});
  // Either way a line left out or added further up pairs every later
  // keyword with the replacement of its neighbour.
  const std::string shift =
      localized("; if a line is missing or extra higher up, every pair after it is shifted by one");
  if (from_count > to_count) {
    return Finding{DictionaryRole::from, to_count + 1, Severity::error,
                   counts +
                       localized("the keywords from this line on have no replacement and are "
                                 "left as they stand") +
                       shift};
  }
  return Finding{DictionaryRole::to, from_count + 1, Severity::error,
                 counts + localized("the replacements from this line on are never used") + shift};
}

// A count of 0 does not mean that nothing was lost: the rest may be one last line without an LF.
Finding cut_finding(DictionaryRole role, std::size_t line, std::uint64_t line_ends) {
  return Finding{role, line, Severity::error,
                 localized_format("a byte 0x1A ends the file here: the rest of the file (%s more "
                                  "line ends) is never read",
                                  {std::to_string(line_ends)})};
}

std::string quoted(std::string_view bytes, const ShownText& shown) {
  std::string text = "'";
  text += shown_line(shown, bytes);
  text += '\'';
  return text;
}

}  // namespace keyswap
