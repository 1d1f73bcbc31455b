#include "dictionary/substitute.h"

#include <algorithm>
#include <bit>
#include <limits>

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
  const SubstitutionText& text;
  std::string& out;
  const MatchAlphabet& alphabet;
  const unsigned char* match;
  std::size_t size;
  std::size_t mask;
  std::size_t pending = NONE;  // earliest start noted and not yet decided
  std::size_t resume = 0;      // first position not consumed by a replacement
  std::size_t copied = 0;      // first source byte not yet in `out`
};

// The alphabet for reading `text`: the plain one, or the one seen through
// its map, worked out once for each map in a row.
const MatchAlphabet& alphabet_for(SubstitutionScratch& scratch, const KeywordIndex& index,
                                  const ByteMap* map) {
  if (map == nullptr) return scratch.plain;
  if (scratch.mapped_by != map) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      unsigned char seen = (*map)[byte];
      scratch.mapped.byte_class[byte] = index.byte_class[seen];
      scratch.mapped.in_word[byte] = is_alphanumeric(seen);
    }
    scratch.mapped_by = map;
  }
  return scratch.mapped;
}

SubstitutionSlot& slot_at(Pass& pass, std::size_t start) {
  return pass.dictionary.scratch.slots[start & pass.mask];
}

void mark_noted(Pass& pass, std::size_t start, bool noted) {
  std::size_t bit = start & pass.mask;
  std::uint64_t& word = pass.dictionary.scratch.noted[bit >> 6];
  std::uint64_t flag = std::uint64_t{1} << (bit & 63);
  word = noted ? (word | flag) : (word & ~flag);
}

// The first noted start in [from, to], or NONE. The ring is longer than any
// such range, so positions and bits run in the same order.
std::size_t next_noted(const Pass& pass, std::size_t from, std::size_t to) {
  const std::vector<std::uint64_t>& noted = pass.dictionary.scratch.noted;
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

void note_keywords_ending_at(Pass& pass, std::size_t end, std::uint32_t state) {
  const KeywordIndex& index = pass.dictionary.index;
  std::uint32_t found =
      index.entry[state] != KeywordIndex::NO_ENTRY ? state : index.next_output[state];
  while (found != KeywordIndex::NO_STATE) {
    std::uint32_t length = index.keyword_length[found];
    std::size_t start = end + 1 - length;
    SubstitutionSlot& slot = slot_at(pass, start);
    if (length > slot.length) {
      slot = SubstitutionSlot{length, index.entry[found]};
      mark_noted(pass, start, true);
    }
    if (start < pass.pending) pass.pending = start;
    found = index.next_output[found];
  }
}

void append_replacement(Pass& pass, std::size_t start, const SubstitutionSlot& slot) {
  const DictEntry& entry = pass.dictionary.entries[slot.entry];
  if (entry.keeps_occurrence) {
    pass.out.append(pass.text.source.substr(start, slot.length));
  } else if (pass.text.replacement_map == nullptr) {
    pass.out.append(entry.to_word);
  } else {
    const ByteMap& map = *pass.text.replacement_map;
    for (char c : entry.to_word) {
      pass.out += static_cast<char>(map[static_cast<unsigned char>(c)]);
    }
  }
}

// Decides the pending start and finds the next noted start up to `end`.
void decide_pending(Pass& pass, std::size_t end) {
  std::size_t start = pass.pending;
  SubstitutionSlot slot = slot_at(pass, start);
  slot_at(pass, start) = SubstitutionSlot{};
  mark_noted(pass, start, false);
  if (start >= pass.resume) {
    pass.out.append(pass.text.source.substr(pass.copied, start - pass.copied));
    append_replacement(pass, start, slot);
    pass.resume = pass.copied = start + slot.length;
  }
  pass.pending = next_noted(pass, start + 1, end);
}

// Decides every pending start whose keywords have all been seen by `end`.
void decide_final(Pass& pass, std::size_t end) {
  const std::size_t longest = pass.dictionary.index.longest;
  while (pass.pending != NONE && end >= pass.pending + longest - 1) decide_pending(pass, end);
}

// The keywords ending at `end` count only if the byte after them does not
// continue a word; the end of the text does not.
bool ends_word(const Pass& pass, std::size_t end) {
  return end + 1 >= pass.size || !pass.alphabet.in_word[pass.match[end + 1]];
}

// Steps through the complete table from `end` until a state where a
// keyword ends, or until `limit`; returns the position after the last byte
// read. Kept free of calls so that its state stays in registers.
inline std::size_t run_table(const KeywordIndex& index, const std::uint8_t* byte_class,
                             const unsigned char* match, std::size_t end, std::size_t limit,
                             std::uint32_t& row) {
  const std::uint32_t* table = index.table.data();
  const std::uint32_t output_rows_from = index.output_rows_from;
  std::uint32_t current = row;
  while (end < limit) {
    current = table[current + byte_class[match[end++]]];
    if (current >= output_rows_from) break;
  }
  row = current;
  return end;
}

// Reads match[begin, scan_end) through the complete table, one lookup per
// byte.
void scan_table(Pass& pass, std::size_t begin, std::size_t scan_end) {
  const KeywordIndex& index = pass.dictionary.index;
  const bool after_word = begin > 0 && pass.alphabet.in_word[pass.match[begin - 1]];
  std::uint32_t row = after_word ? index.word_root_row : 0;
  std::size_t next = begin;
  while (next < scan_end) {
    // Run no further than where the pending start becomes final.
    std::size_t limit = scan_end;
    if (pass.pending != NONE) limit = std::min(limit, pass.pending + index.longest);
    next = run_table(index, pass.alphabet.byte_class.data(), pass.match, next, limit, row);
    std::size_t end = next - 1;
    if (row >= index.output_rows_from && ends_word(pass, end)) {
      note_keywords_ending_at(pass, end, index.row_state[row / index.class_count]);
    }
    decide_final(pass, end);
  }
}

// The same through the trie and its failure links, for dictionaries too
// large for a complete table.
void scan_trie(Pass& pass, std::size_t begin, std::size_t scan_end) {
  const KeywordIndex& index = pass.dictionary.index;
  const MatchAlphabet& alphabet = pass.alphabet;
  const unsigned char* match = pass.match;
  std::uint32_t state = 0;
  bool previous_in_word = begin > 0 && alphabet.in_word[match[begin - 1]];
  for (std::size_t end = begin; end < scan_end; ++end) {
    const unsigned char byte = match[end];
    const bool in_word = alphabet.in_word[byte];
    if (in_word && !previous_in_word) state = trie_step(index, state, index.boundary_class);
    previous_in_word = in_word;
    state = trie_step(index, state, alphabet.byte_class[byte]);
    if (index.has_output[state] != 0 && ends_word(pass, end)) {
      note_keywords_ending_at(pass, end, state);
    }
    decide_final(pass, end);
  }
}

}  // namespace

std::size_t substitute_span(Dictionary& dictionary, const SubstitutionText& text, std::size_t begin,
                            bool more_follows, std::string& out) {
  const KeywordIndex& index = dictionary.index;
  const std::size_t size = text.match.size();
  if (begin >= size) return size;
  if (index.longest == 0) {
    out.append(text.source.substr(begin));
    return size;
  }
  Pass pass{dictionary,
            text,
            out,
            alphabet_for(dictionary.scratch, index, text.match_map),
            reinterpret_cast<const unsigned char*>(text.match.data()),
            size,
            dictionary.scratch.slots.size() - 1};
  pass.resume = pass.copied = begin;
  // With more text to come, the last byte's successor is unknown, so no
  // keyword may be judged to end there.
  const std::size_t scan_end = more_follows ? size - 1 : size;
  if (!index.table.empty()) {
    scan_table(pass, begin, scan_end);
  } else {
    scan_trie(pass, begin, scan_end);
  }
  // Starts from here on may still gain keywords that end beyond the text.
  const std::size_t undecided =
      scan_end + 1 >= begin + index.longest ? scan_end + 1 - index.longest : begin;
  std::size_t stop = size;
  if (more_follows) {
    stop = undecided;
    // The next call sees these starts afresh.
    for (std::size_t start = undecided; start < scan_end; ++start) {
      slot_at(pass, start) = SubstitutionSlot{};
      mark_noted(pass, start, false);
    }
  } else {
    while (pass.pending != NONE) decide_pending(pass, scan_end - 1);
  }
  if (stop < pass.resume) stop = pass.resume;
  out.append(text.source.substr(pass.copied, stop - pass.copied));
  return stop;
}

void substitute_keywords(Dictionary& dictionary, std::string& text) {
  std::string out;
  out.reserve(text.size());
  substitute_span(dictionary, SubstitutionText{text, text, nullptr}, 0, false, out);
  text = std::move(out);
}

}  // namespace keyswap
