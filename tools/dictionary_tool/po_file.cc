#include "dictionary_tool/po_file.h"

#include <cstdio>
#include <optional>

namespace keyswap {

namespace {

void append_po_string(std::string& out, std::string_view keyword, std::string_view text) {
  out.append(keyword).append(" \"").append(po_escaped(text)).append("\"\n");
}

// A comment holds one line: a line end in a name would end it.
std::string one_line(std::string_view text) {
  std::string line;
  for (const char c : text) line += c == '\n' || c == '\r' ? ' ' : c;
  return line;
}

// The lines of a PO file, each with its number.
struct PoLine {
  std::string_view text;
  std::size_t number = 0;
};

// Reads the string after a keyword: "..." with C escapes.
std::optional<std::string> unquoted(std::string_view text) {
  const std::size_t open = text.find('"');
  const std::size_t close = text.rfind('"');
  if (open == std::string_view::npos || close == open) return std::nullopt;
  std::string out;
  for (std::size_t i = open + 1; i < close; ++i) {
    char c = text[i];
    if (c == '"') return std::nullopt;
    if (c == '\\' && i + 1 < close) {
      c = text[++i];
      switch (c) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case 'r': c = '\r'; break;
        case 'a': c = '\a'; break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        case 'v': c = '\v'; break;
        default: break;  // \\, \" and \? stand for themselves
      }
    }
    out += c;
  }
  return out;
}

// One message being read: which of its strings continuation lines go on.
struct PoMessage {
  bool started = false;
  bool fuzzy = false;
  bool obsolete = false;
  std::string msgid;
  std::string msgstr;
  bool has_msgid = false;
  TermPlace place;
  std::string* open = nullptr;  // the string a line "..." goes on
};

void finish_message(TranslationFile& file, PoMessage& message) {
  if (message.has_msgid && !message.obsolete && !message.msgid.empty()) {
    file.units.push_back(
        TranslationUnit{message.msgid, message.msgstr, message.fuzzy, message.place});
  }
  message = PoMessage{};
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

}  // namespace

std::string po_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string po_template(const UntranslatedWords& words, const ExtractLanguages& languages,
                        std::string_view origin) {
  std::string out = "# Words no keyword covers, from keyswap-dict extract: " + one_line(origin) +
                    "\n"
                    "msgid \"\"\n"
                    "msgstr \"\"\n"
                    "\"Project-Id-Version: keyswap dictionary\\n\"\n"
                    "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
                    "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
                    "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
                    "\"Language: " +
                    po_escaped(one_line(languages.to)) +
                    "\\n\"\n"
                    "\"MIME-Version: 1.0\\n\"\n"
                    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                    "\"Content-Transfer-Encoding: 8bit\\n\"\n"
                    "\"X-Source-Language: " +
                    po_escaped(one_line(languages.from)) + "\\n\"\n";
  for (const UntranslatedWord& word : words.words) {
    out += "\n#. " + times_text(word.count) + "\n";
    for (const WordContext& context : word.contexts) {
      out += "#. " + one_line(context_line(context)) + "\n";
    }
    append_po_string(out, "msgid", word.word);
    append_po_string(out, "msgstr", "");
  }
  return out;
}

TranslationFile read_po(std::string_view bytes) {
  TranslationFile file;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  PoMessage message;
  std::size_t number = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view line =
        trimmed(end == std::string_view::npos ? bytes : bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    ++number;
    if (line.empty()) continue;
    const TermPlace place{number, 1};
    if (line.starts_with("#~")) {
      if (message.has_msgid && !message.obsolete) finish_message(file, message);
      message.obsolete = true;
      continue;
    }
    if (line.starts_with("#")) {
      if (message.has_msgid) finish_message(file, message);
      if (line.starts_with("#,") && line.find("fuzzy") != std::string_view::npos) {
        message.fuzzy = true;
      }
      continue;
    }
    std::string* target = nullptr;
    if (line.starts_with("msgctxt") || line.starts_with("msgid ")) {
      if (message.has_msgid) finish_message(file, message);
      if (line.starts_with("msgid ")) {
        message.has_msgid = true;
        message.place = place;
        target = &message.msgid;
      }
      // A context's text is not kept: it names no word of its own.
    } else if (line.starts_with("msgstr ") || line.starts_with("msgstr[0]")) {
      target = &message.msgstr;
    } else if (line.starts_with("msgid_plural") || line.starts_with("msgstr[")) {
      // Plural forms past the first are read but not kept.
    } else if (line.front() == '"') {
      target = message.open;
    } else {
      file.fault_place = place;
      file.fault = "a line that is no PO keyword, string or comment";
      return file;
    }
    const std::optional<std::string> text = unquoted(line);
    if (!text) {
      file.fault_place = place;
      file.fault = "a string without its closing quote";
      return file;
    }
    if (line.front() != '"') message.open = target;
    if (target != nullptr) *target += *text;
  }
  finish_message(file, message);
  return file;
}

}  // namespace keyswap
