/*
 * Builds the bytes of a catalogue in memory: four header words, a size word for each group, then
 * the group blocks back to back. The high byte of an id picks the group and the low byte the index
 * within it, so 0x0302 is index 2 of group 3. The blocks are made first because their sizes are
 * written ahead of them.
 */
#include "support/catalogue_bytes.h"

#include <iterator>
#include <vector>

namespace keyswap::testing {

namespace {

void put_word(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string catalogue_bytes(const std::map<std::uint16_t, std::string>& texts) {
  // The map is ordered, so its last key has the highest group: 0x0305 gives 3 + 1 = 4 groups. No
  // texts still gives one group, of size 0.
  unsigned group_count = texts.empty() ? 1 : (texts.rbegin()->first >> 8) + 1;
  std::vector<std::string> blocks(group_count);
  for (unsigned group = 0; group < group_count; ++group) {
    auto first = texts.lower_bound(static_cast<std::uint16_t>(group << 8));
    auto last = texts.upper_bound(static_cast<std::uint16_t>((group << 8) | 0xFF));
    if (first == last) continue;
    unsigned entries = (std::prev(last)->first & 0xFF) + 1;
    std::string table;
    std::string body;
    for (unsigned index = 0; index < entries; ++index) {
      auto found = texts.find(static_cast<std::uint16_t>((group << 8) | index));
      // Offsets count from the start of the block, so they include the table's two bytes per
      // entry. With six entries the first text is at 12; "NO-INPUT" and its NUL take 9 bytes,
      // which puts the second at 21.
      put_word(table, entries * 2 + static_cast<unsigned>(body.size()));
      if (found != texts.end()) body += found->second;
      body += '\0';
    }
    blocks[group] = table + body;
  }
  std::string out;
  put_word(out, 0xAD9C);
  put_word(out, 1);
  put_word(out, 1);
  put_word(out, group_count);
  for (const auto& block : blocks) put_word(out, static_cast<unsigned>(block.size()));
  for (const auto& block : blocks) out += block;
  return out;
}

std::string test_catalogue_bytes() {
  return catalogue_bytes({
      {0x0200, "BANNER"},
      {0x0300, "NO-INPUT"},
      {0x0301, "NO-FILE"},
      {0x0302, "BAD-ARGS"},
      {0x0303, "UNUSED-3"},
      {0x0304, "UNUSED-4"},
      {0x0305, "UNSUPPORTED"},
  });
}

}  // namespace keyswap::testing
