#include "catalogue_tool/catalogue_writer.h"
#include "i18n/localized.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace keyswap {

namespace {

// Writes the low 16 bits, low byte first: 0x0301 goes out as 01 03. Higher bits are lost, so a
// caller must keep larger values out.
void put_word(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

std::string group_name(std::size_t group) {
  char name[8];
  std::snprintf(name, sizeof name, "0x%02zX", group);
  return name;
}

}  // namespace

CompiledCatalogue compile_catalogue(const MessageTexts& texts) {
  std::size_t group_count = texts.empty() ? 1 : (texts.rbegin()->first >> 8) + 1;
  std::vector<std::string> blocks(group_count);
  for (const auto& [id, text] : texts) {
    if (text.find('\0') != std::string::npos) {
      return {"", localized_format("the text of %s holds a NUL byte", {message_id_text(id)})};
    }
  }
  for (std::size_t group = 0; group < group_count; ++group) {
    auto first = texts.lower_bound(static_cast<MessageId>(group << 8));
    auto last = texts.upper_bound(static_cast<MessageId>((group << 8) | 0xFF));
    if (first == last) continue;  // no texts: the group is absent
    std::size_t entries = (std::prev(last)->first & 0xFF) + 1;
    std::string table;
    std::string body;
    for (std::size_t index = 0; index < entries; ++index) {
      put_word(table, 2 * entries + body.size());
      auto found = texts.find(static_cast<MessageId>((group << 8) | index));
      if (found != texts.end()) body += found->second;
      body += '\0';
      if (2 * entries + body.size() > 0xFFFF) {
        return {"", localized_format("group %s needs more than 65535 bytes", {group_name(group)})};
      }
    }
    blocks[group] = table + body;
  }
  std::string out;
  put_word(out, CATALOGUE_MAGIC);
  put_word(out, 1);
  put_word(out, 1);
  put_word(out, group_count);
  for (const std::string& block : blocks) put_word(out, block.size());
  for (const std::string& block : blocks) out += block;
  return {out, ""};
}

}  // namespace keyswap
