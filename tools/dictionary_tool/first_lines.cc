/*
 * Remembers each distinct text, ignoring ASCII case, with the line and spelling of its first
 * sighting. The spellings lie end to end in one string, cut by offsets, and an open-addressed hash
 * table finds their numbers. A lookup makes room, then probes, then either reports the earlier
 * sighting or appends a new one.
 */
#include "dictionary_tool/first_lines.h"

#include "dictionary/ascii.h"

namespace keyswap {

namespace {

std::uint64_t folded_hash(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325U;
  for (char c : text) {
    hash ^= ascii_lower(static_cast<unsigned char>(c));
    hash *= 0x100000001B3U;
  }
  // The slot mask keeps only low bits, which multiplication never feeds from higher ones, so high
  // bits are folded down.
  return hash ^ (hash >> 29);
}

bool same_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(static_cast<unsigned char>(a[i])) !=
        ascii_lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view text_at(const FirstLines& seen, std::uint32_t number) {
  return std::string_view(seen.texts)
      .substr(seen.starts[number], seen.starts[number + 1] - seen.starts[number]);
}

// The slot that holds `text`, or the free one where it would go.
std::size_t slot_of(const FirstLines& seen, std::string_view text, std::uint64_t hash) {
  // Masking needs a power of two, which 1024 and its doublings are.
  const std::size_t mask = seen.slots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = seen.slots[slot];
    // Slots store number + 1, leaving 0 to mean free.
    if (held == 0 || same_folded(text_at(seen, held - 1), text)) return slot;
  }
}

// Keeps at least half the slots free, so that probes stay short.
void make_room(FirstLines& seen) {
  const std::size_t count = seen.lines.size();
  // Counts the text about to come: 1024 slots take 512 texts, and the 513th doubles them.
  if (!seen.slots.empty() && 2 * (count + 1) <= seen.slots.size()) return;
  seen.slots.assign(seen.slots.empty() ? 1024 : 2 * seen.slots.size(), 0);
  for (std::uint32_t number = 0; number < count; ++number) {
    const std::string_view text = text_at(seen, number);
    seen.slots[slot_of(seen, text, folded_hash(text))] = number + 1;
  }
}

}  // namespace

Sighting see_text(FirstLines& seen, std::string_view text, std::size_t line) {
  // The leading 0 gives every text an end offset at number + 1.
  if (seen.starts.empty()) seen.starts.push_back(0);
  // Must precede the probe, since growing moves the slots.
  make_room(seen);
  const std::size_t slot = slot_of(seen, text, folded_hash(text));
  Sighting sighting;
  if (seen.slots[slot] != 0) {
    const std::uint32_t number = seen.slots[slot] - 1;
    sighting.first = false;
    sighting.line = seen.lines[number];
    sighting.as_first = text_at(seen, number);
    return sighting;
  }
  const auto number = static_cast<std::uint32_t>(seen.lines.size());
  seen.texts.append(text);
  seen.starts.push_back(static_cast<std::uint32_t>(seen.texts.size()));
  seen.lines.push_back(static_cast<std::uint32_t>(line));
  seen.slots[slot] = number + 1;
  sighting.line = line;
  sighting.as_first = text_at(seen, number);
  return sighting;
}

}  // namespace keyswap
