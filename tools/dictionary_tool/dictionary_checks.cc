#include "dictionary_tool/dictionary_checks.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/text_reader.h"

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
  std::vector<Finding>& findings;

  const char* what() const { return role == DictionaryRole::from ? "keyword" : "replacement"; }
  void add(std::size_t line, bool error, std::string text) const {
    findings.push_back(Finding{role, line, error, std::move(text)});
  }
};

void check_blanks(const LineChecker& checker, std::size_t line, std::string_view entry) {
  if (entry.empty()) return;
  const bool leading = is_blank(entry.front());
  const bool trailing = is_blank(entry.back());
  if (!leading && !trailing) return;
  const char* where = leading && trailing ? "begins and ends" : leading ? "begins" : "ends";
  std::string text = std::string(checker.what()) + " " + quoted(entry) + " " + where +
                     " with a blank, which is part of it: ";
  if (checker.role == DictionaryRole::to) {
    text += "the blank is inserted with it";
  } else {
    text += "it matches only where the text has the blank too";
  }
  checker.add(line, false, std::move(text));
}

void check_charset(const LineChecker& checker, std::size_t line, std::string_view entry) {
  const HighBytes high = high_bytes_in(entry);
  const std::string subject = std::string(checker.what()) + " " + quoted(entry);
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

void check_line(const LineChecker& checker, const DictionaryLines& lines, std::size_t index) {
  const std::size_t line = index + 1;
  std::string_view entry = lines.lines[index];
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
                    quoted(entry.substr(0, nul)) + " here: the rest of the line, " +
                    quoted(entry.substr(nul + 1)) + ", is dropped");
    entry = entry.substr(0, nul);
  }
  if (line == lines.cut_at_line) {
    checker.add(line, true,
                "a byte 0x1A ends the file here: the rest of the file (" +
                    std::to_string(lines.lines_after_cut) + " more line ends) is never read");
  }
  if (entry.find('\r') != std::string_view::npos) {
    checker.add(line, false,
                std::string("a CR that does not end the line is part of the ") + checker.what() +
                    " " + quoted(entry));
  }
  check_blanks(checker, line, entry);
  check_charset(checker, line, entry);
}

void check_line_counts(const DictionaryLines& from, const DictionaryLines& to,
                       std::vector<Finding>& findings) {
  const std::size_t from_count = from.lines.size();
  const std::size_t to_count = to.lines.size();
  if (from_count == to_count) return;
  const std::string counts = std::to_string(from_count) + " lines in the from dictionary, " +
                             std::to_string(to_count) + " in the to dictionary: ";
  // Either way a line left out or added further up pairs every later
  // keyword with the replacement of its neighbour.
  const std::string shift =
      "; if a line is missing or extra higher up, every pair after it is shifted by one";
  if (from_count > to_count) {
    findings.push_back(Finding{DictionaryRole::from, to_count + 1, true,
                               counts +
                                   "the keywords from this line on have no replacement and are "
                                   "left as they stand" +
                                   shift});
  } else {
    findings.push_back(
        Finding{DictionaryRole::to, from_count + 1, true,
                counts + "the replacements from this line on are never used" + shift});
  }
}

}  // namespace

bool read_dictionary_lines(std::FILE* file, DictionaryLines& lines) {
  lines = DictionaryLines{};
  TextReader reader = make_text_reader(file);
  std::string line;
  LineRead read;
  while ((read = read_text_line(reader, line)) == LineRead::line) lines.lines.push_back(line);
  if (read == LineRead::error) return false;
  // The reader stops at a 0x1A without saying so; only the raw bytes show
  // whether anything was left behind it.
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  std::size_t line_number = 1;
  char chunk[1 << 16];
  std::size_t got = 0;
  bool cut = false;
  bool after_cut = false;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      if (cut) {
        after_cut = true;
        if (chunk[i] == '\n') ++lines.lines_after_cut;
      } else if (chunk[i] == static_cast<char>(TEXT_END_OF_FILE)) {
        cut = true;
        lines.cut_at_line = line_number;
      } else if (chunk[i] == '\n') {
        ++line_number;
      }
    }
  }
  if (std::ferror(file) != 0) return false;
  if (!after_cut) lines.cut_at_line = 0;
  return true;
}

std::vector<Finding> check_lines(DictionaryRole role, const DictionaryLines& lines,
                                 DictionaryCharset charset) {
  std::vector<Finding> findings;
  const LineChecker checker{role, charset, findings};
  for (std::size_t index = 0; index < lines.lines.size(); ++index) {
    check_line(checker, lines, index);
  }
  return findings;
}

std::vector<Finding> check_pairs(const DictionaryLines& from, const DictionaryLines& to,
                                 const std::vector<DictEntry>& entries) {
  std::vector<Finding> findings;
  check_line_counts(from, to, findings);
  std::unordered_map<std::string_view, std::size_t> first_line;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const std::size_t line = index + 1;
    const DictEntry& entry = entries[index];
    const bool has_to_line = index < to.lines.size() && !to.lines[index].empty();
    if (entry.from_word.empty()) {
      std::string text = "empty keyword: it never matches";
      if (has_to_line) {
        text += ", and the replacement " + quoted(to.lines[index]) + " on its line is never used";
      }
      findings.push_back(Finding{DictionaryRole::from, line, false, std::move(text)});
      continue;
    }
    auto [earlier, added] = first_line.try_emplace(entry.from_word, line);
    if (!added) {
      findings.push_back(Finding{DictionaryRole::from, line, false,
                                 "keyword " + quoted(entry.from_word) + " is the same as on line " +
                                     std::to_string(earlier->second) +
                                     " (ASCII case aside), which always wins: this line is "
                                     "never used"});
    }
    if (has_to_line && index < from.lines.size() && from.lines[index] == to.lines[index]) {
      findings.push_back(Finding{DictionaryRole::from, line, false,
                                 "the replacement is the keyword itself, " + quoted(entry.to_word) +
                                     ": the pair changes nothing but the case of what it matches"});
    }
  }
  return findings;
}

void sort_findings(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    if (a.file != b.file) return a.file == DictionaryRole::from;
    return a.line < b.line;
  });
}

std::string quoted(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string text = "'";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += c;
    } else if (byte == '\\') {
      text += "\\\\";
    } else {
      text += "\\x";
      text += HEX[byte >> 4];
      text += HEX[byte & 0xF];
    }
  }
  text += '\'';
  return text;
}

}  // namespace keyswap
