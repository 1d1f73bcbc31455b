// The decide-and-write core every engine shares. An engine reads a text
// and reports where keywords end; the core notes each keyword that passes
// its end test at its start, decides the earliest start once no longer
// keyword can begin there, and writes the text with the replacements
// decided. Its functions are small and on every engine's hot path, so they
// are defined here for the engines' loops to inline.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "search/search_engine.h"
#include "search/simd.h"
#include "search/substitute.h"

namespace keyswap::decide {

inline constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

// One pass over a text. The automaton reports, at each end position, every
// keyword that ends there having passed its start test; each one that also
// passes its end test is noted at its start position, the longest one per
// start winning. The earliest noted start is decided once no keyword
// starting there can still end, `longest` bytes on: it is replaced unless a
// replacement already made covers it.
struct Pass {
  const SearchEngine& search;
  TextScratch& scratch;
  const SubstitutionText& text;
  std::string& out;
  const MatchAlphabet& alphabet;
  const unsigned char* match;
  std::size_t size;
  std::size_t mask;
  std::size_t longest;                // the longest keyword's length
  const std::uint32_t* entry_length;  // per entry, its keyword's length
  const ToWordSpan* to_spans;         // per entry, its replacement in to_text
  const char* to_text;
  // The map replacements are inserted through (null: as they stand), and
  // whether it keeps printable ASCII bytes as they are.
  const ByteMap* replacement_map;
  bool map_keeps_ascii;
  std::size_t pending = NONE;  // earliest start noted and not yet decided
  // First source byte not yet replaced or passed over: no keyword may start
  // before it.
  std::size_t copied = 0;
  // How long the output is with every replacement decided so far.
  std::size_t written = 0;
  // How many of the replacements decided wrote a to-word.
  std::size_t replaced = 0;
  // The output has passed the text's limit: the pass stops at `copied`.
  bool full = false;
  // The replacements decided and not yet stored, in text order, in the
  // scratch's batch. They are stored a batch at a time, in a loop of its
  // own, rather than each in the middle of the scan.
  std::size_t decided_count = 0;
  // The bytes of `out` stored, and the first source byte not in them. `out`
  // itself runs on beyond them by room made ahead (see output_room);
  // finish_output trims it.
  std::size_t stored = 0;
  std::size_t stored_from = 0;
};

// The alphabet for reading `text`: the plain one, or the one seen through
// its map, worked out once for each map in a row.
inline const MatchAlphabet& alphabet_for(TextScratch& scratch, const ByteAutomaton& index,
                                         const TokenAutomaton& tokens, const ByteMap* map) {
  if (map == nullptr) return scratch.plain;
  if (scratch.mapped_by != map) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      unsigned char seen = (*map)[byte];
      scratch.mapped.byte_class[byte] = index.byte_class[seen];
      scratch.mapped.in_word[byte] = is_alphanumeric(seen);
    }
    column_offsets(index, scratch.mapped.byte_class, scratch.mapped.column);
    if (has_tokens(tokens)) token_alphabet(tokens, map, scratch.mapped.tokens);
    scratch.mapped_by = map;
  }
  return scratch.mapped;
}

inline SubstitutionSlot& slot_at(Pass& pass, std::size_t start) {
  return pass.scratch.slots[start & pass.mask];
}

inline void mark_noted(Pass& pass, std::size_t start, bool noted) {
  std::size_t bit = start & pass.mask;
  std::uint64_t& word = pass.scratch.noted[bit >> 6];
  std::uint64_t flag = std::uint64_t{1} << (bit & 63);
  word = noted ? (word | flag) : (word & ~flag);
}

// The first noted start in [from, to], or NONE. The range is never longer
// than the ring, so positions and bits run in the same order.
inline std::size_t next_noted(const Pass& pass, std::size_t from, std::size_t to) {
  const std::vector<std::uint64_t>& noted = pass.scratch.noted;
  for (std::size_t position = from; position <= to;) {
    std::size_t bit = position & pass.mask;
    std::uint64_t word = noted[bit >> 6] >> (bit & 63);
    if (word != 0) {
      position += static_cast<std::size_t>(std::countr_zero(word));
      return position <= to ? position : NONE;
    }
    position += 64 - (bit & 63);
  }
  return NONE;
}

// Lengthens the ring so that it tells every position from `lowest` to `end`
// apart, moving the starts noted. Every start noted lies less than a ring's
// length after the pending one, and a start is decided once the scan is the
// longest keyword past it, so a ring that long always suffices; for long
// keywords the ring starts shorter, as few texts note starts that far apart.
inline void lengthen_ring(Pass& pass, std::size_t lowest, std::size_t end) {
  TextScratch& scratch = pass.scratch;
  std::size_t ring = scratch.slots.size();
  while (ring <= end - lowest) ring *= 2;
  std::vector<SubstitutionSlot> slots(ring);
  std::vector<std::uint64_t> noted(ring / 64, 0);
  const std::size_t mask = ring - 1;
  if (pass.pending != NONE) {
    const std::size_t last = pass.pending + pass.mask;
    for (std::size_t start = pass.pending; start != NONE;
         start = next_noted(pass, start + 1, last)) {
      slots[start & mask] = slot_at(pass, start);
      noted[(start & mask) >> 6] |= std::uint64_t{1} << (start & 63);
    }
  }
  scratch.slots = std::move(slots);
  scratch.noted = std::move(noted);
  pass.mask = mask;
}

// Notes the keyword of `entry`, which ends at `end`, at its `start`: the
// longest one noted at a start wins.
inline void note_start(Pass& pass, std::size_t start, std::size_t end, std::uint32_t entry) {
  const std::size_t lowest = std::min(start, pass.pending);
  if (end - lowest > pass.mask) [[unlikely]] {
    lengthen_ring(pass, lowest, end);
  }
  SubstitutionSlot& slot = slot_at(pass, start);
  if (entry < slot.entry) {
    slot.entry = entry;
    mark_noted(pass, start, true);
  }
  if (start < pass.pending) pass.pending = start;
}

// Notes one of the keywords that end at `end`, given longest first (so
// with their starts in increasing order), and says whether the shorter
// ones still matter. One whose start a replacement already covers never
// does. Once one is noted at the earliest start pending, at or after the
// last replacement, the shorter ones never do either: that start is
// replaced, covering them, unless a keyword beginning earlier and ending
// later is replaced, which covers them too.
inline bool note_ending_keyword(Pass& pass, std::size_t start, std::size_t end,
                                std::uint32_t entry) {
  if (start < pass.copied) return true;
  note_start(pass, start, end, entry);
  return pass.pending != start;
}

// Notes the keywords of the output chain from `found` on, which all end at

// Copies `count` bytes, in moves of fixed width for the short copies that
// most are here (a word, or the few words between two keywords).
inline void copy_bytes(char* to, const char* from, std::size_t count) {
  if (count > 16) {
    std::memcpy(to, from, count);
  } else if (count >= 8) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

// Copies `count` bytes in whole blocks of COPY_BLOCK, reading and storing
// up to COPY_BLOCK - 1 bytes beyond them: a short copy is then a move or
// two of fixed width, with no branch on its exact length to mispredict.
inline void copy_blocks(char* to, const char* from, std::size_t count) {
  if (count > 8 * COPY_BLOCK) {
    std::memcpy(to, from, count);
    return;
  }
  for (std::size_t done = 0; done < count; done += COPY_BLOCK) {
    std::memcpy(to + done, from + done, COPY_BLOCK);
  }
}

// The most room made ahead at once: enough that making room is rare, small
// enough that the bytes it clears are still in the cache when written.
inline constexpr std::size_t ROOM_AHEAD = std::size_t{8} << 10;

// Makes `out` at least `count` bytes longer than what is stored, so that
// the pass can store its next bytes with plain copies rather than appends.
// Room is made a step ahead, but never much beyond the bytes of the text
// still to come, so that a short text costs no more than it writes.
inline void make_room(Pass& pass, std::size_t count) {
  const std::size_t ahead = std::min(ROOM_AHEAD, pass.size - std::min(pass.size, pass.stored_from));
  pass.out.resize(pass.stored + count + ahead);
}

// Where the next `count` bytes of output go.
inline char* output_room(Pass& pass, std::size_t count) {
  if (pass.out.size() - pass.stored < count) [[unlikely]] {
    make_room(pass, count);
  }
  return pass.out.data() + pass.stored;
}

// Copies source[from, from + count) to `into`, which has room for
// COPY_BLOCK bytes more; in whole blocks where the text goes on that far.
inline void store_source(const Pass& pass, char* into, std::size_t from, std::size_t count) {
  const char* bytes = pass.text.source.data() + from;
  if (pass.text.source.size() - from >= count + COPY_BLOCK) {
    copy_blocks(into, bytes, count);
  } else {
    copy_bytes(into, bytes, count);
  }
}

// The length of the replacement of `entry` for a keyword of `length` bytes.
inline std::size_t replacement_length(const Pass& pass, std::uint32_t entry, std::size_t length) {
  const ToWordSpan to = pass.to_spans[entry];
  return to.offset == ToWordSpan::KEEPS_OCCURRENCE ? length : to.length;
}

// Whether the `count` bytes from `bytes` are all printable ASCII (0x20 to
// 0x7F), sixteen at a time: most replacements take one load. `bytes` may
// be read up to 15 bytes beyond `count`, as a stored replacement's room
// allows.
inline bool printable_only(const char* bytes, std::size_t count) {
  const simd::Bytes first_printable = simd::splat8(0x20);
  for (std::size_t at = 0; at < count; at += 16) {
    // Compared as signed bytes, 0x80 to 0xFF fall below 0x20 too.
    unsigned other = simd::mask8(simd::less8(simd::load(bytes + at), first_printable));
    if (count - at < 16) other &= (1U << (count - at)) - 1;
    if (other != 0) return false;
  }
  return true;
}

// Converts the `count` bytes of a replacement stored at `into` through the
// pass's map. Through a map that keeps printable ASCII, as code pages do,
// most replacements are left as they were copied after one look at their
// bytes.
inline void map_replacement(const Pass& pass, char* into, std::size_t count) {
  if (pass.map_keeps_ascii && printable_only(into, count)) return;
  const ByteMap& map = *pass.replacement_map;
  for (std::size_t i = 0; i < count; ++i) {
    into[i] = static_cast<char>(map[static_cast<unsigned char>(into[i])]);
  }
}

// Stores the replacement of `entry` for the keyword at source[start,
// start + length) at `into`, which has room for COPY_BLOCK bytes more: its
// to-word (converted when the text asks for it, and in the occurrence's
// case when the text asks for that), or the keyword as it stands.
inline void store_replacement(const Pass& pass, char* into, std::size_t start, std::uint32_t entry,
                              std::size_t length) {
  const ToWordSpan to = pass.to_spans[entry];
  if (to.offset == ToWordSpan::KEEPS_OCCURRENCE) {
    store_source(pass, into, start, length);
  } else {
    copy_blocks(into, pass.to_text + to.offset, to.length);
    if (pass.replacement_map != nullptr) map_replacement(pass, into, to.length);
    if (pass.text.case_rule != nullptr) [[unlikely]] {
      apply_case(*pass.text.case_rule, pass.text.source.substr(start, length), into, to.length);
    }
  }
}

// Stores the replacements decided, each after the text before it, into
// room made for all of them at once.
inline void store_decided(Pass& pass) {
  char* into = output_room(pass, pass.written - pass.stored + COPY_BLOCK);
  std::size_t from = pass.stored_from;
  for (std::size_t i = 0; i < pass.decided_count; ++i) {
    const DecidedReplacement decided = pass.scratch.decided[i];
    const std::size_t length = pass.entry_length[decided.entry];
    store_source(pass, into, from, decided.start - from);
    into += decided.start - from;
    store_replacement(pass, into, decided.start, decided.entry, length);
    into += replacement_length(pass, decided.entry, length);
    from = decided.start + length;
  }
  pass.decided_count = 0;
  pass.stored = pass.written;
  pass.stored_from = from;
}

// Stores the decided replacements and then the text up to `stop`, and ends
// the output there.
inline void finish_output(Pass& pass, std::size_t stop) {
  store_decided(pass);
  const std::size_t count = stop - pass.stored_from;
  store_source(pass, output_room(pass, count + COPY_BLOCK), pass.stored_from, count);
  pass.stored += count;
  pass.stored_from = stop;
  pass.out.resize(pass.stored);
}

// Replaces the keyword of `entry` decided at `start`, unless a replacement
// already made covers it. The output's length is kept up to date, so that
// the pass stops at its limit; its bytes are stored in batches.
inline void replace_decided(Pass& pass, std::size_t start, std::uint32_t entry) {
  if (start < pass.copied) return;
  const std::size_t length = pass.entry_length[entry];
  pass.written += start - pass.copied + replacement_length(pass, entry, length);
  pass.replaced += pass.to_spans[entry].offset != ToWordSpan::KEEPS_OCCURRENCE ? 1 : 0;
  pass.copied = start + length;
  pass.scratch.decided[pass.decided_count++] = DecidedReplacement{start, entry};
  if (pass.decided_count == pass.scratch.decided.size()) store_decided(pass);
  if (pass.text.replacements != nullptr) {
    pass.text.replacements->push_back(Replacement{start, length, entry});
  }
  if (pass.written > pass.text.output_limit) pass.full = true;
}

// Most keywords end where the search can go no further. With no start
// pending, such a keyword (of `entry`, ending at `end`) is the longest that
// can begin where it begins, and no keyword beginning earlier can still end
// (the search's state would then stand for a longer stretch of text), so
// unless a replacement already made covers its start it is decided at once,
// and it covers every shorter keyword ending with it. Returns whether it
// was; `entry` is NO_ENTRY where the search could go further.
inline bool decide_at_dead_end(Pass& pass, std::size_t end, std::uint32_t entry) {
  static_assert(ByteAutomaton::NO_ENTRY == TokenAutomaton::NO_ENTRY, "one mark of no entry");
  if (pass.pending != NONE || entry == ByteAutomaton::NO_ENTRY) return false;
  const std::size_t start = end + 1 - pass.entry_length[entry];
  if (start < pass.copied) return false;
  replace_decided(pass, start, entry);
  return true;
}

// Decides the pending start and finds the next noted start up to `end`.
inline void decide_pending(Pass& pass, std::size_t end) {
  std::size_t start = pass.pending;
  const std::uint32_t entry = slot_at(pass, start).entry;
  slot_at(pass, start) = SubstitutionSlot{};
  mark_noted(pass, start, false);
  replace_decided(pass, start, entry);
  if (pass.full) return;
  pass.pending = next_noted(pass, start + 1, std::min(end, start + pass.mask));
}

// Decides every pending start whose keywords have all been seen by `end`.
inline void decide_final(Pass& pass, std::size_t end) {
  const std::size_t longest = pass.longest;
  while (!pass.full && pass.pending != NONE && end >= pass.pending + longest - 1) {
    decide_pending(pass, end);
  }
}

// Decides every pending start before `alive_from`, where `end` is the last
// byte read and no keyword that begins before `alive_from` can still end
// (the engine's state stands for no longer stretch of text): all of theirs
// have been noted.
inline void decide_before(Pass& pass, std::size_t alive_from, std::size_t end) {
  while (!pass.full && pass.pending != NONE && pass.pending < alive_from) {
    decide_pending(pass, end);
  }
}

// Forgets every start still noted, so that the next call on the same
// scratch begins from a clean ring.
inline void clear_noted(Pass& pass) {
  if (pass.pending == NONE) return;
  const std::size_t last = pass.pending + pass.mask;
  for (std::size_t start = pass.pending; start != NONE; start = next_noted(pass, start + 1, last)) {
    slot_at(pass, start) = SubstitutionSlot{};
    mark_noted(pass, start, false);
  }
  pass.pending = NONE;
}

// The keywords ending at `end` count only if the byte after them does not
// continue a word; the end of the text does not.
inline bool ends_word(const Pass& pass, std::size_t end) {
  return end + 1 >= pass.size || !pass.alphabet.in_word[pass.match[end + 1]];
}

// The furthest a scan may run before the pending start becomes final.
inline std::size_t scan_limit(const Pass& pass, std::size_t scan_end) {
  if (pass.pending == NONE) return scan_end;
  return std::min(scan_end, pass.pending + pass.longest);
}

// The engines' scans of match[begin, scan_end): the byte automaton (through
// its complete table or its trie), two texts at once through the byte
// automaton's complete table, and the token automaton.
void scan_bytes(Pass& pass, std::size_t begin, std::size_t scan_end);
void scan_bytes_pair(Pass& a, std::size_t a_begin, std::size_t a_end, Pass& b, std::size_t b_begin,
                     std::size_t b_end);
void scan_tokens(Pass& pass, std::size_t begin, std::size_t scan_end);

}  // namespace keyswap::decide
