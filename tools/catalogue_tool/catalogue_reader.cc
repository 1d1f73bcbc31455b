/*
 * Walks the group blocks of a loaded catalogue to recover its texts, or to rebuild its bytes.
 * catalogue_messages relies on offset_table_entries for how many indexes to ask for, while
 * catalogue_image copies the blocks unread, so its result can be compared with freshly compiled
 * bytes.
 */
#include "catalogue_tool/catalogue_reader.h"

#include <algorithm>

namespace keyswap {

namespace {

// Low byte first: 0x0301 is written as 01 03. Bits above the lowest 16 are dropped.
void put_word(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::size_t offset_table_entries(const MessageCatalogue& catalogue, std::size_t group) {
  if (group >= catalogue.group_count) return 0;
  const unsigned char* block = catalogue.group_blocks[group].get();
  std::size_t table_end = catalogue.group_sizes[group];
  if (block == nullptr) return 0;
  std::size_t entries = 0;
  // table_end starts at the block size and can only fall, so both bytes read lie inside the block.
  // With 20 bytes and offsets 4 and 9, the first entry lowers the end to 4, the second still fits,
  // and the result is 2.
  while (2 * entries + 2 <= table_end) {
    std::size_t offset = block[2 * entries] | (block[2 * entries + 1] << 8);
    ++entries;
    table_end = std::min(table_end, offset);
  }
  return entries;
}

MessageTexts catalogue_messages(const MessageCatalogue& catalogue) {
  MessageTexts texts;
  // Ids reach groups 0 to 255 and indexes 0 to 255 only.
  std::size_t groups = std::min<std::size_t>(catalogue.group_count, 256);
  for (std::size_t group = 0; group < groups; ++group) {
    std::size_t entries = std::min<std::size_t>(offset_table_entries(catalogue, group), 256);
    for (std::size_t index = 0; index < entries; ++index) {
      // Group 3, index 1 gives id 0x0301.
      auto id = static_cast<MessageId>((group << 8) | index);
      std::string_view text = catalogue_text(catalogue, id);
      if (!text.empty() || index + 1 == entries) texts[id] = std::string(text);
    }
  }
  return texts;
}

std::string catalogue_image(const MessageCatalogue& catalogue) {
  std::string out;
  put_word(out, CATALOGUE_MAGIC);
  put_word(out, 1);
  put_word(out, 1);
  put_word(out, catalogue.group_count);
  for (std::size_t g = 0; g < catalogue.group_count; ++g) put_word(out, catalogue.group_sizes[g]);
  for (std::size_t g = 0; g < catalogue.group_count; ++g) {
    const unsigned char* block = catalogue.group_blocks[g].get();
    // An absent group has its size word above but adds no bytes here.
    if (block != nullptr)
      out.append(reinterpret_cast<const char*>(block), catalogue.group_sizes[g]);
  }
  return out;
}

}  // namespace keyswap
