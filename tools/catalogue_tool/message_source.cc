#include "catalogue_tool/message_source.h"
#include "i18n/localized.h"

#include <utility>

#include "encoding/utf8.h"

namespace keyswap {

namespace {

constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";

// Takes both cases of hex digit; -1 marks anything else, so callers test for a negative value
// before they combine digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Tab and DEL count as well, so a tab inside a text has to be written \x09.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string hex_byte(unsigned char c) {
  std::string out;
  out += HEX_DIGITS[c >> 4];
  out += HEX_DIGITS[c & 0x0F];
  return out;
}

// Parses the id at the start of `line`: "0x" and exactly four hex digits.
bool parse_id(std::string_view line, MessageId& id) {
  // The length is tested first, which makes the indexing here and in the loop below valid.
  if (line.size() < 6 || line[0] != '0' || (line[1] != 'x' && line[1] != 'X')) return false;
  unsigned value = 0;
  for (std::size_t i = 2; i < 6; ++i) {
    int digit = hex_value(line[i]);
    if (digit < 0) return false;
    // For "0x0301" the value runs 0, 3, 48, 769. Four digits reach 65535 at most.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  id = static_cast<MessageId>(value);
  return true;
}

// Decodes the escapes of one text; returns the fault, or "" when none.
std::string parse_text(std::string_view raw, std::string& text) {
  if (!raw.empty() && raw.front() == ' ') return localized("a leading blank must be written \\s");
  if (!raw.empty() && raw.back() == ' ') return localized("a trailing blank must be written \\s");
  for (std::size_t i = 0; i < raw.size(); ++i) {
    auto c = static_cast<unsigned char>(raw[i]);
    if (is_control(c))
      return localized_format("control byte 0x%1$s must be written \\x%1$s", {hex_byte(c)});
    if (c != '\\') {
      text += static_cast<char>(c);
      continue;
    }
    if (++i == raw.size())
      return localized("a backslash ends the line (write \\\\ for a backslash)");
    switch (raw[i]) {
      case 'n': text += '\n'; break;
      case '\\': text += '\\'; break;
      case 's': text += ' '; break;
      case 'x': {
        int high = i + 1 < raw.size() ? hex_value(raw[i + 1]) : -1;
        int low = i + 2 < raw.size() ? hex_value(raw[i + 2]) : -1;
        if (high < 0 || low < 0) return localized("\\x needs two hex digits");
        if (high == 0 && low == 0) return localized("a text cannot hold a NUL byte (\\x00)");
        text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return localized_format("unknown escape \\%s", {std::string(1, raw[i])});
    }
  }
  return "";
}

std::string escape_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up go out as they stand only as whole UTF-8 forms.
    const std::size_t length = utf8_sequence_length(text, i);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == ' ' && (i == 0 || i + 1 == text.size())) {
      out += "\\s";
    } else if (is_control(c) || length == 0) {
      out += "\\x" + hex_byte(c);
    } else {
      out += text.substr(i, length);
      i += length - 1;
    }
  }
  return out;
}

// Parses one message line; returns the fault, or "" when none.
std::string parse_line(std::string_view line, MessageId& id, std::string& text) {
  if (!parse_id(line, id))
    return localized("expected a message id such as 0x0200 at the start of the line");
  if (line.size() > 6 && line[6] != ' ') return localized("expected one blank after the id");
  return line.size() > 7 ? parse_text(line.substr(7), text) : "";
}

}  // namespace

std::string message_id_text(MessageId id) {
  return "0x" + hex_byte(static_cast<unsigned char>(id >> 8)) +
         hex_byte(static_cast<unsigned char>(id & 0xFF));
}

SourceParse parse_message_source(std::string_view source) {
  SourceParse result;
  std::map<MessageId, std::size_t> defined_on;
  std::size_t number = 0;
  while (!source.empty()) {
    ++number;
    std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;

    MessageId id = 0;
    std::string text;
    std::string fault = parse_line(line, id, text);
    auto earlier = defined_on.find(id);
    if (fault.empty() && earlier != defined_on.end()) {
      fault = localized_format("%s is already given on line %s",
                               {message_id_text(id), std::to_string(earlier->second)});
    }
    if (!fault.empty()) {
      // A faulty source gives no texts at all, so nothing half-read is used.
      return SourceParse{{}, number, std::move(fault)};
    }
    defined_on[id] = number;
    result.texts[id] = std::move(text);
  }
  return result;
}

std::string format_message_source(const MessageTexts& texts) {
  std::string out;
  for (const auto& [id, text] : texts) {
    out += message_id_text(id);
    if (!text.empty()) out += ' ' + escape_text(text);
    out += '\n';
  }
  return out;
}

}  // namespace keyswap
