#include "dictionary/substitute.h"

namespace keyswap {

namespace {

// One pass over a text. The automaton reports, at each end position, every
// keyword that ends there; each one that passes both boundary tests is noted
// at its start position, the longest one per start winning. A start
// position is decided once no keyword starting there can still end, that is
// `longest` bytes later: it is replaced when it holds a keyword and is not
// inside a replacement already made.
struct Pass {
  Dictionary& dictionary;
  const SubstitutionText& text;
  std::string& out;
  const unsigned char* match;
  std::size_t size;
  std::size_t mask;
  std::size_t resume;  // first position not yet consumed by a replacement
  std::size_t copied;  // first source byte not yet in `out`
};

bool starts_word(const Pass& pass, std::size_t start) {
  return start == 0 || !is_alphanumeric(pass.match[start - 1]) ||
         !is_alphanumeric(pass.match[start]);
}

void note_keywords_ending_at(Pass& pass, std::size_t end, std::uint32_t state) {
  const KeywordIndex& index = pass.dictionary.index;
  // The byte after the keyword is the same for all of them; the end of the
  // text counts as not alphanumeric.
  if (end + 1 < pass.size && is_alphanumeric(pass.match[end + 1])) return;
  std::uint32_t found =
      index.entry[state] != KeywordIndex::NO_ENTRY ? state : index.next_output[state];
  while (found != 0) {
    std::uint32_t length = index.depth[found];
    std::size_t start = end + 1 - length;
    if (starts_word(pass, start)) {
      SubstitutionSlot& slot = pass.dictionary.slots[start & pass.mask];
      if (length > slot.length) slot = SubstitutionSlot{length, index.entry[found]};
    }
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

void decide(Pass& pass, std::size_t start) {
  const SubstitutionSlot& slot = pass.dictionary.slots[start & pass.mask];
  if (slot.length == 0 || start < pass.resume) return;
  pass.out.append(pass.text.source.substr(pass.copied, start - pass.copied));
  append_replacement(pass, start, slot);
  pass.resume = pass.copied = start + slot.length;
}

// Reads match[begin, scan_end) through the automaton, noting keywords and
// deciding every position whose keywords have all been seen.
template <bool WithTable>
void scan(Pass& pass, std::size_t begin, std::size_t scan_end) {
  const KeywordIndex& index = pass.dictionary.index;
  const std::size_t longest = index.longest;
  std::uint32_t state = 0;
  for (std::size_t end = begin; end < scan_end; ++end) {
    pass.dictionary.slots[end & pass.mask] = SubstitutionSlot{};
    bool output = false;
    if constexpr (WithTable) {
      state = table_step(index, state, pass.match[end]);
      output = (state & KeywordIndex::OUTPUT_FLAG) != 0;
      state &= ~KeywordIndex::OUTPUT_FLAG;
    } else {
      state = trie_step(index, state, pass.match[end]);
      output = index.has_output[state] != 0;
    }
    if (output) note_keywords_ending_at(pass, end, state);
    if (end + 1 >= begin + longest) decide(pass, end + 1 - longest);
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
  Pass pass{dictionary, text,
            out,        reinterpret_cast<const unsigned char*>(text.match.data()),
            size,       dictionary.slots.size() - 1,
            begin,      begin};
  const std::size_t longest = index.longest;
  // With more text to come, the last byte's successor is unknown, so no
  // keyword may be judged to end there.
  const std::size_t scan_end = more_follows ? size - 1 : size;
  if (!index.table.empty()) {
    scan<true>(pass, begin, scan_end);
  } else {
    scan<false>(pass, begin, scan_end);
  }
  // Positions whose every keyword has been seen but not yet decided.
  std::size_t undecided = scan_end + 1 >= begin + longest ? scan_end + 1 - longest : begin;
  std::size_t stop = more_follows ? undecided : size;
  if (!more_follows) {
    for (std::size_t start = undecided; start < scan_end; ++start) decide(pass, start);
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
