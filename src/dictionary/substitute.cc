#include "dictionary/substitute.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <span>

namespace keyswap {

namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

// One pass over a text. The automaton reports, at each end position, every
// keyword that ends there having passed its start test; each one that also
// passes its end test is noted at its start position, the longest one per
// start winning. The earliest noted start is decided once no keyword
// starting there can still end, `longest` bytes on: it is replaced unless a
// replacement already made covers it.
struct Pass {
  Dictionary& dictionary;
  SubstitutionScratch& scratch;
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
  std::size_t pending = NONE;  // earliest start noted and not yet decided
  // First source byte not yet replaced or passed over: no keyword may start
  // before it.
  std::size_t copied = 0;
  // How long the output is with every replacement decided so far.
  std::size_t written = 0;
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
const MatchAlphabet& alphabet_for(SubstitutionScratch& scratch, const KeywordIndex& index,
                                  const TokenIndex& tokens, const ByteMap* map) {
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

SubstitutionSlot& slot_at(Pass& pass, std::size_t start) {
  return pass.scratch.slots[start & pass.mask];
}

void mark_noted(Pass& pass, std::size_t start, bool noted) {
  std::size_t bit = start & pass.mask;
  std::uint64_t& word = pass.scratch.noted[bit >> 6];
  std::uint64_t flag = std::uint64_t{1} << (bit & 63);
  word = noted ? (word | flag) : (word & ~flag);
}

// The first noted start in [from, to], or NONE. The range is never longer
// than the ring, so positions and bits run in the same order.
std::size_t next_noted(const Pass& pass, std::size_t from, std::size_t to) {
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
void lengthen_ring(Pass& pass, std::size_t lowest, std::size_t end) {
  SubstitutionScratch& scratch = pass.scratch;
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
void note_start(Pass& pass, std::size_t start, std::size_t end, std::uint32_t entry) {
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

// Notes the keywords of the output chain from `found` on, which all end at
// `end`.
void note_keywords_ending_at(Pass& pass, std::size_t end, std::uint32_t found) {
  const std::vector<KeywordOutput>& outputs = pass.dictionary.index.outputs;
  do {
    const KeywordOutput output = outputs[found];
    note_start(pass, end + 1 - output.length, end, output.entry);
    found = output.next;
  } while (found != KeywordIndex::NO_OUTPUT);
}

// Copies `count` bytes, in moves of fixed width for the short copies that
// most are here (a word, or the few words between two keywords).
void copy_bytes(char* to, const char* from, std::size_t count) {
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
void copy_blocks(char* to, const char* from, std::size_t count) {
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
constexpr std::size_t ROOM_AHEAD = std::size_t{8} << 10;

// Makes `out` at least `count` bytes longer than what is stored, so that
// the pass can store its next bytes with plain copies rather than appends.
// Room is made a step ahead, but never much beyond the bytes of the text
// still to come, so that a short text costs no more than it writes.
void make_room(Pass& pass, std::size_t count) {
  const std::size_t ahead = std::min(ROOM_AHEAD, pass.size - std::min(pass.size, pass.stored_from));
  pass.out.resize(pass.stored + count + ahead);
}

// Where the next `count` bytes of output go.
char* output_room(Pass& pass, std::size_t count) {
  if (pass.out.size() - pass.stored < count) [[unlikely]] {
    make_room(pass, count);
  }
  return pass.out.data() + pass.stored;
}

// Copies source[from, from + count) to `into`, which has room for
// COPY_BLOCK bytes more; in whole blocks where the text goes on that far.
void store_source(const Pass& pass, char* into, std::size_t from, std::size_t count) {
  const char* bytes = pass.text.source.data() + from;
  if (pass.text.source.size() - from >= count + COPY_BLOCK) {
    copy_blocks(into, bytes, count);
  } else {
    copy_bytes(into, bytes, count);
  }
}

// The length of the replacement of `entry` for a keyword of `length` bytes.
std::size_t replacement_length(const Pass& pass, std::uint32_t entry, std::size_t length) {
  const ToWordSpan to = pass.to_spans[entry];
  return to.offset == ToWordSpan::KEEPS_OCCURRENCE ? length : to.length;
}

// Stores the replacement of `entry` for the keyword at source[start,
// start + length) at `into`, which has room for COPY_BLOCK bytes more: its
// to-word (as the pass's table has it, converted already when the text
// asks for it), or the keyword as it stands.
void store_replacement(const Pass& pass, char* into, std::size_t start, std::uint32_t entry,
                       std::size_t length) {
  const ToWordSpan to = pass.to_spans[entry];
  if (to.offset == ToWordSpan::KEEPS_OCCURRENCE) {
    store_source(pass, into, start, length);
  } else {
    copy_blocks(into, pass.to_text + to.offset, to.length);
  }
}

// Stores the replacements decided, each after the text before it, into
// room made for all of them at once.
void store_decided(Pass& pass) {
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
void finish_output(Pass& pass, std::size_t stop) {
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
void replace_decided(Pass& pass, std::size_t start, std::uint32_t entry) {
  if (start < pass.copied) return;
  const std::size_t length = pass.entry_length[entry];
  pass.written += start - pass.copied + replacement_length(pass, entry, length);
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
bool decide_at_dead_end(Pass& pass, std::size_t end, std::uint32_t entry) {
  static_assert(KeywordIndex::NO_ENTRY == TokenIndex::NO_ENTRY, "one mark of no entry");
  if (pass.pending != NONE || entry == KeywordIndex::NO_ENTRY) return false;
  const std::size_t start = end + 1 - pass.entry_length[entry];
  if (start < pass.copied) return false;
  replace_decided(pass, start, entry);
  return true;
}

// Decides the pending start and finds the next noted start up to `end`.
void decide_pending(Pass& pass, std::size_t end) {
  std::size_t start = pass.pending;
  const std::uint32_t entry = slot_at(pass, start).entry;
  slot_at(pass, start) = SubstitutionSlot{};
  mark_noted(pass, start, false);
  replace_decided(pass, start, entry);
  if (pass.full) return;
  pass.pending = next_noted(pass, start + 1, std::min(end, start + pass.mask));
}

// Decides every pending start whose keywords have all been seen by `end`.
void decide_final(Pass& pass, std::size_t end) {
  const std::size_t longest = pass.longest;
  while (!pass.full && pass.pending != NONE && end >= pass.pending + longest - 1) {
    decide_pending(pass, end);
  }
}

// Forgets every start still noted, so that the next call on the same
// scratch begins from a clean ring.
void clear_noted(Pass& pass) {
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
bool ends_word(const Pass& pass, std::size_t end) {
  return end + 1 >= pass.size || !pass.alphabet.in_word[pass.match[end + 1]];
}

// The complete table in the width it was built in.
template <typename Cell>
const Cell* cells_of(const KeywordIndex& index);
template <>
const std::uint16_t* cells_of<std::uint16_t>(const KeywordIndex& index) {
  return index.narrow_table.data();
}
template <>
const std::uint32_t* cells_of<std::uint32_t>(const KeywordIndex& index) {
  return index.wide_table.data();
}

// Steps through the complete table from `end` until a state where a
// keyword ends, or until `limit`; returns the position after the last byte
// read. Kept free of calls so that its state stays in registers.
template <typename Cell>
std::size_t run_table(const KeywordIndex& index, const MatchAlphabet& alphabet,
                      const unsigned char* match, std::size_t end, std::size_t limit,
                      std::uint32_t& row) {
  const Cell* table = cells_of<Cell>(index);
  const std::uint32_t* column = alphabet.column.data();
  const std::uint32_t output_rows_from = index.output_rows_from;
  std::uint32_t current = row;
  while (end < limit) {
    current = table[column[match[end++]] + current];
    if (current >= output_rows_from) break;
  }
  row = current;
  return end;
}

// Handles what the scan met at `end`, the last byte read: the keywords
// ending there, and the starts that have become final. A keyword ending at
// a leaf of the trie is decided at once where it can be.
void settle(Pass& pass, std::size_t end, std::uint32_t row) {
  const KeywordIndex& index = pass.dictionary.index;
  if (row >= index.output_rows_from && ends_word(pass, end)) {
    const std::uint32_t output_row = row - index.output_rows_from;
    if (decide_at_dead_end(pass, end, index.row_leaf_entry[output_row])) return;
    note_keywords_ending_at(pass, end, index.row_output[output_row]);
  }
  decide_final(pass, end);
}

// The furthest a scan may run before the pending start becomes final.
std::size_t scan_limit(const Pass& pass, std::size_t scan_end) {
  if (pass.pending == NONE) return scan_end;
  return std::min(scan_end, pass.pending + pass.longest);
}

std::uint32_t first_row(const Pass& pass, std::size_t begin) {
  const bool after_word = begin > 0 && pass.alphabet.in_word[pass.match[begin - 1]];
  return after_word ? KeywordIndex::WORD_ROOT_ROW : 0;
}

// Reads match[next, scan_end) through the complete table, one lookup per
// byte, from the state `row`.
template <typename Cell>
void scan_table(Pass& pass, std::size_t next, std::size_t scan_end, std::uint32_t row) {
  const KeywordIndex& index = pass.dictionary.index;
  while (next < scan_end && !pass.full) {
    next = run_table<Cell>(index, pass.alphabet, pass.match, next, scan_limit(pass, scan_end), row);
    settle(pass, next - 1, row);
  }
}

// Two texts through the complete table at once. Each byte's lookup depends
// on the one before it, so a single text keeps the processor waiting on
// every lookup; two independent texts let it overlap them. The two states
// and positions are plain locals so that they stay in registers. Once one
// text is done the other goes on alone.
template <typename Cell>
void scan_table_pair(Pass& a, std::size_t a_next, std::size_t a_end, Pass& b, std::size_t b_next,
                     std::size_t b_end) {
  const KeywordIndex& index = a.dictionary.index;
  const Cell* table = cells_of<Cell>(index);
  const std::uint32_t output_rows_from = index.output_rows_from;
  const std::uint32_t* a_column = a.alphabet.column.data();
  const std::uint32_t* b_column = b.alphabet.column.data();
  const unsigned char* a_match = a.match;
  const unsigned char* b_match = b.match;
  std::uint32_t a_row = first_row(a, a_next);
  std::uint32_t b_row = first_row(b, b_next);
  auto room = [](const Pass& pass, std::size_t next, std::size_t end) {
    return pass.full ? 0 : scan_limit(pass, end) - next;
  };
  for (;;) {
    // Steps both texts can take before one of them must stop.
    std::size_t steps = std::min(room(a, a_next, a_end), room(b, b_next, b_end));
    if (steps == 0) break;
    while (steps > 0) {
      --steps;
      a_row = table[a_column[a_match[a_next++]] + a_row];
      b_row = table[b_column[b_match[b_next++]] + b_row];
      if (a_row >= output_rows_from || b_row >= output_rows_from) [[unlikely]] {
        // A text where keywords end is dealt with alone; the other steps
        // on. Most such ends are followed by a letter or digit and count
        // for nothing.
        if (a_row >= output_rows_from && ends_word(a, a_next - 1)) {
          settle(a, a_next - 1, a_row);
          steps = std::min(steps, room(a, a_next, a_end));
        }
        if (b_row >= output_rows_from && ends_word(b, b_next - 1)) {
          settle(b, b_next - 1, b_row);
          steps = std::min(steps, room(b, b_next, b_end));
        }
      }
    }
    // The keywords ending here have been noted already.
    decide_final(a, a_next - 1);
    decide_final(b, b_next - 1);
  }
  scan_table<Cell>(a, a_next, a_end, a_row);
  scan_table<Cell>(b, b_next, b_end, b_row);
}

// The same through the trie and its failure links, for dictionaries too
// large for a complete table.
void scan_trie(Pass& pass, std::size_t begin, std::size_t scan_end) {
  const KeywordIndex& index = pass.dictionary.index;
  const MatchAlphabet& alphabet = pass.alphabet;
  const unsigned char* match = pass.match;
  std::uint32_t state = 0;
  bool previous_in_word = begin > 0 && alphabet.in_word[match[begin - 1]];
  for (std::size_t end = begin; end < scan_end && !pass.full; ++end) {
    const unsigned char byte = match[end];
    const bool in_word = alphabet.in_word[byte];
    if (in_word && !previous_in_word) state = trie_step(index, state, index.boundary_class);
    previous_in_word = in_word;
    state = trie_step(index, state, alphabet.byte_class[byte]);
    if (has_output(index, state) && ends_word(pass, end)) {
      note_keywords_ending_at(pass, end, first_output(index, state));
    }
    decide_final(pass, end);
  }
}

// The keywords that end at `end` in the token search's `state`: the same
// notes as note_keywords_ending_at makes.
void note_token_keywords_ending_at(Pass& pass, std::size_t end, std::uint32_t state) {
  const TokenIndex& tokens = pass.dictionary.tokens;
  for (std::uint32_t found = tokens.first_output[state]; found != 0;
       found = tokens.first_output[tokens.failure[found]]) {
    const std::uint32_t entry = tokens.entry[found];
    note_start(pass, end + 1 - tokens.entry_length[entry], end, entry);
  }
}

// Reads match[begin, scan_end) a token at a time. Keywords end only at the
// end of a token, so at each stop where some do, every keyword ending
// before that token's last byte has been noted: the starts that are final
// by then are decided first, which keeps the starts still noted within one
// keyword's length of each other however long the tokens passed over.
//
// Most stops need no notes: a keyword that ends at a state with no edges
// onward is decided at once where it can be (decide_at_dead_end).
void scan_tokens(Pass& pass, std::size_t begin, std::size_t scan_end) {
  const TokenIndex& tokens = pass.dictionary.tokens;
  const TokenAlphabet& alphabet = pass.alphabet.tokens;
  TokenCursor cursor;
  first_token(alphabet, pass.match, pass.size, begin, cursor);
  for (;;) {
    const std::size_t found = run_tokens(tokens, alphabet, pass.match, pass.size, scan_end, cursor);
    if (found == 0) break;
    for (std::size_t i = 0; i < found; ++i) {
      const std::size_t end = cursor.stops[i].next - 1;
      if (pass.pending != NONE) {
        if (end > 0) decide_final(pass, end - 1);
        if (pass.full) return;
      }
      const std::uint32_t state = cursor.stops[i].state;
      if ((state & TokenIndex::LEAF) != 0) {
        // A whole word, so no letter or digit follows it, whose only
        // keyword is itself.
        const std::uint32_t entry = state & ~TokenIndex::LEAF;
        if (decide_at_dead_end(pass, end, entry)) {
          if (pass.full) return;
          continue;
        }
        note_start(pass, end + 1 - tokens.entry_length[entry], end, entry);
        continue;
      }
      if (!ends_word(pass, end)) continue;
      const bool dead_end = tokens.edge_begin[state] == tokens.edge_begin[state + 1];
      if (decide_at_dead_end(pass, end, dead_end ? tokens.entry[state] : TokenIndex::NO_ENTRY)) {
        if (pass.full) return;
        continue;
      }
      // Noting a start never fills the output.
      note_token_keywords_ending_at(pass, end, state);
    }
  }
  if (scan_end > 0) decide_final(pass, scan_end - 1);
}

}  // namespace

namespace {

// The replacements as a pass through `map` inserts them: the dictionary's
// own, or (with a map) converted once for each map in a row. Conversion
// keeps every byte in its place, so the spans hold for both.
const char* to_text_for(const Dictionary& dictionary, SubstitutionScratch& scratch,
                        const ByteMap* map) {
  if (map == nullptr) return dictionary.to_text.data();
  if (scratch.to_text_mapped_by != map) {
    scratch.mapped_to_text.resize(dictionary.to_text.size());
    for (std::size_t i = 0; i < dictionary.to_text.size(); ++i) {
      scratch.mapped_to_text[i] =
          static_cast<char>((*map)[static_cast<unsigned char>(dictionary.to_text[i])]);
    }
    scratch.to_text_mapped_by = map;
  }
  return scratch.mapped_to_text.data();
}

Pass start_pass(Dictionary& dictionary, SubstitutionScratch& scratch, const SubstitutionJob& job) {
  Pass pass{dictionary,
            scratch,
            job.text,
            job.out,
            alphabet_for(scratch, dictionary.index, dictionary.tokens, job.text.match_map),
            reinterpret_cast<const unsigned char*>(job.text.match.data()),
            job.text.match.size(),
            scratch.slots.size() - 1,
            longest_keyword(dictionary),
            keyword_lengths(dictionary),
            dictionary.to_spans.data(),
            to_text_for(dictionary, scratch, job.text.replacement_map)};
  pass.copied = job.begin;
  pass.written = job.out.size();
  pass.stored = job.out.size();
  pass.stored_from = job.begin;
  return pass;
}

// Where the scan of a job ends: with more text to come, the last byte's
// successor is unknown, so no keyword may be judged to end there.
std::size_t scan_end_of(const SubstitutionJob& job) {
  return job.more_follows ? job.text.match.size() - 1 : job.text.match.size();
}

// Decides what is left after the scan and returns where translation
// stopped.
std::size_t finish_scan(Pass& pass, const SubstitutionJob& job) {
  if (pass.full) {
    clear_noted(pass);
    return pass.copied;
  }
  const std::size_t longest = pass.longest;
  const std::size_t scan_end = scan_end_of(job);
  // Starts from here on may still gain keywords that end beyond the text.
  const std::size_t undecided =
      scan_end + 1 >= job.begin + longest ? scan_end + 1 - longest : job.begin;
  std::size_t stop = pass.size;
  if (job.more_follows) {
    stop = undecided;
    // The next call sees the starts from there on afresh; every start
    // before it has been decided.
    clear_noted(pass);
  } else {
    while (pass.pending != NONE && !pass.full) decide_pending(pass, scan_end - 1);
    if (pass.full) {
      clear_noted(pass);
      return pass.copied;
    }
  }
  return std::max(stop, pass.copied);
}

// The same, and writes out the rest of the output.
std::size_t finish_pass(Pass& pass, const SubstitutionJob& job) {
  const std::size_t stop = finish_scan(pass, job);
  finish_output(pass, stop);
  return stop;
}

// Jobs with nothing to scan are done at once.
bool trivial(const Dictionary& dictionary, const SubstitutionJob& job, std::size_t& stop) {
  const std::size_t size = job.text.match.size();
  if (job.begin >= size) {
    stop = size;
    return true;
  }
  if (longest_keyword(dictionary) == 0) {
    job.out.append(job.text.source.substr(job.begin));
    stop = size;
    return true;
  }
  return false;
}

}  // namespace

std::size_t substitute_span(Dictionary& dictionary, const SubstitutionText& text, std::size_t begin,
                            bool more_follows, std::string& out) {
  const SubstitutionJob job{text, begin, more_follows, out};
  std::size_t stop = 0;
  if (trivial(dictionary, job, stop)) return stop;
  Pass pass = start_pass(dictionary, dictionary.scratch[0], job);
  if (has_tokens(dictionary.tokens)) {
    scan_tokens(pass, begin, scan_end_of(job));
  } else if (!dictionary.index.narrow_table.empty()) {
    scan_table<std::uint16_t>(pass, begin, scan_end_of(job), first_row(pass, begin));
  } else if (!dictionary.index.wide_table.empty()) {
    scan_table<std::uint32_t>(pass, begin, scan_end_of(job), first_row(pass, begin));
  } else {
    scan_trie(pass, begin, scan_end_of(job));
  }
  return finish_pass(pass, job);
}

namespace {

void substitute_pair(Dictionary& dictionary, const SubstitutionJob& first,
                     const SubstitutionJob& second, std::size_t& first_stop,
                     std::size_t& second_stop) {
  Pass a = start_pass(dictionary, dictionary.scratch[0], first);
  Pass b = start_pass(dictionary, dictionary.scratch[1], second);
  if (!dictionary.index.narrow_table.empty()) {
    scan_table_pair<std::uint16_t>(a, first.begin, scan_end_of(first), b, second.begin,
                                   scan_end_of(second));
  } else {
    scan_table_pair<std::uint32_t>(a, first.begin, scan_end_of(first), b, second.begin,
                                   scan_end_of(second));
  }
  first_stop = finish_pass(a, first);
  second_stop = finish_pass(b, second);
}

}  // namespace

void substitute_together(Dictionary& dictionary, std::span<const SubstitutionJob> jobs,
                         std::span<std::size_t> stops) {
  // Jobs with nothing to scan are done first; the rest are scanned together.
  std::array<std::size_t, MAX_TOGETHER> waiting{};
  std::size_t count = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!trivial(dictionary, jobs[i], stops[i])) waiting[count++] = i;
  }
  static_assert(MAX_TOGETHER == 2, "texts are scanned in pairs");
  // The search over tokens overlaps the lookups of one text's words, so it
  // takes the texts one after the other.
  if (count == 2 && count == jobs.size() && has_table(dictionary.index)) {
    return substitute_pair(dictionary, jobs[0], jobs[1], stops[0], stops[1]);
  }
  for (std::size_t w = 0; w < count; ++w) {
    const SubstitutionJob& job = jobs[waiting[w]];
    stops[waiting[w]] = substitute_span(dictionary, job.text, job.begin, job.more_follows, job.out);
  }
}

void substitute_keywords(Dictionary& dictionary, std::string& text) {
  std::string out;
  out.reserve(text.size());
  substitute_span(dictionary, SubstitutionText{text, text, nullptr}, 0, false, out);
  text = std::move(out);
}

}  // namespace keyswap
