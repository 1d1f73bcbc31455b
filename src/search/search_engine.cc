#include "search/search_engine.h"

#include <atomic>
#include <new>
#include <string>
#include <string_view>

#include "dictionary/ascii.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"

namespace keyswap {

namespace {

// The byte automaton's complete table, estimated from the keywords' bytes
// and classes in bytes of 16-bit cells: below this it fits a few pages and
// is as fast as the token automaton.
constexpr std::size_t MIN_BYTE_TABLE = std::size_t{32} << 10;
// The same where most keywords begin with a byte outside words: the token
// automaton then takes a step off the root at each of them in the text.
constexpr std::size_t MIN_BYTE_TABLE_AFTER_STARTERS = std::size_t{256} << 10;
// Where most keywords hold a byte beyond ASCII (in a code page, mostly a
// letter of the text's language), the byte automaton serves while its
// table fits (ByteAutomaton::MAX_TABLE_CELLS): the token automaton takes
// such a byte for a word break, so a text in that language is cut into
// fragments of a letter or two, most of which begin keywords, and it steps
// off the root every few bytes.
constexpr std::size_t MAX_BYTE_TABLE_BEYOND_ASCII = ByteAutomaton::MAX_TABLE_CELLS;
// The token automaton costs up to about this much per token of the keywords
// while it is built (measured on one keyword of a token every other byte,
// where no state is shared); it may take this much per keyword byte beyond
// a fixed allowance, about what the byte automaton's trie needs.
constexpr std::size_t BYTES_PER_TOKEN = 48;
constexpr std::size_t BYTES_PER_KEYWORD_BYTE = 8;
constexpr std::size_t MEMORY_ALLOWANCE = std::size_t{16} << 20;

// What engine_for reads of the keywords.
struct KeywordShape {
  std::size_t bytes = 0;
  SymbolCount tokens;              // symbols of the token automaton, and words among them
  std::size_t classes = 2;         // the byte automaton's classes
  std::size_t count = 0;           // keywords that are not empty
  std::size_t after_starters = 0;  // those that begin with a byte outside words
  std::size_t beyond_ascii = 0;    // those that hold a byte beyond ASCII
};

KeywordShape shape_of(std::span<const DictEntry> keywords) {
  KeywordShape shape;
  std::array<bool, 256> used{};
  for (const DictEntry& entry : keywords) {
    const std::string_view keyword = entry.from_word;
    shape.bytes += keyword.size();
    if (keyword.empty()) continue;
    ++shape.count;
    shape.after_starters += ALPHANUMERIC[static_cast<unsigned char>(keyword[0])] ? 0 : 1;
    // A token begins at each byte outside words and at each word's first.
    unsigned in_word = 0;
    std::size_t words = 0;
    std::size_t word_bytes = 0;
    unsigned beyond_ascii = 0;
    for (char c : keyword) {
      const auto byte = static_cast<unsigned char>(c);
      used[byte] = true;
      beyond_ascii |= byte >> 7U;
      const unsigned alphanumeric = ALPHANUMERIC[byte] ? 1 : 0;
      words += alphanumeric & ~in_word & 1;
      word_bytes += alphanumeric;
      in_word = alphanumeric;
    }
    shape.beyond_ascii += beyond_ascii;
    shape.tokens.words += words;
    shape.tokens.symbols += keyword.size() - word_bytes + words;
  }
  for (unsigned byte = 0; byte < 256; ++byte) shape.classes += used[byte] ? 1 : 0;
  return shape;
}

// The token automaton takes a step per token and looks its words up in a
// hash table; the byte automaton takes a lookup per byte in its complete
// table, which is as fast while the table is a few pages and slower beyond,
// more so the larger it grows, as the rows the text visits leave the cache.
// Where most keywords begin with a byte outside words, each occurrence
// costs the token automaton a step off the root and a lookup in its whole
// word table, so there the byte table stays ahead up to a larger size
// (bench/README.md has the measurements behind both thresholds). So the
// token automaton serves unless
// - the byte table would be small (MIN_BYTE_TABLE, or
//   MIN_BYTE_TABLE_AFTER_STARTERS for keywords mostly after such bytes),
//   or would fit its limit and most keywords hold a byte beyond ASCII
//   (MAX_BYTE_TABLE_BEYOND_ASCII);
// - the keywords hold so many tokens that the token automaton would pass
//   BYTES_PER_KEYWORD_BYTE per keyword byte beyond MEMORY_ALLOWANCE (one
//   long keyword of short words), so that memory stays a small multiple of
//   the dictionary's size whichever engine is built.
// However many keywords there are, the token automaton's scan costs about
// the same per token, while the byte automaton's trie alone takes a failure
// walk at most bytes, which grows with the dictionary (bench/README.md has
// the figures), so size alone never hands the keywords to the trie.
// Which bytes outside words begin keywords does not matter: the token
// automaton's pass at the root finds them sixteen bytes at a time, however
// many there are.
EngineKind engine_for(const KeywordShape& shape) {
  if (shape.bytes == 0) return EngineKind::nothing;
  const bool fits = shape.tokens.symbols * BYTES_PER_TOKEN <=
                    MEMORY_ALLOWANCE + shape.bytes * BYTES_PER_KEYWORD_BYTE;
  const std::size_t min_table =
      2 * shape.after_starters > shape.count ? MIN_BYTE_TABLE_AFTER_STARTERS : MIN_BYTE_TABLE;
  // A state per symbol at most, and states must stay below the mark that
  // tells an entry from a state in the word tables.
  const bool numbered = shape.tokens.symbols + 1 < TokenAutomaton::LEAF;
  const std::size_t table = shape.bytes * shape.classes * 2;
  const bool accented = 2 * shape.beyond_ascii > shape.count &&
                        (shape.bytes + 2) * shape.classes * 2 <= MAX_BYTE_TABLE_BEYOND_ASCII;
  const bool tokens = table > min_table && !accented && fits && numbered;
  return tokens ? EngineKind::tokens : EngineKind::byte_table;
}

std::uint64_t next_build() {
  static std::atomic<std::uint64_t> builds{0};
  return ++builds;
}

void build_engine(SearchEngine& search, std::span<const DictEntry> keywords, EngineChoice choice) {
  const KeywordShape shape = shape_of(keywords);
  EngineKind kind = engine_for(shape);
  if (kind != EngineKind::nothing && choice != EngineChoice::measured) {
    kind = choice == EngineChoice::tokens ? EngineKind::tokens : EngineKind::byte_table;
  }
  search.kind = kind;
  if (kind == EngineKind::tokens) {
    search.tokens = build_token_automaton(keywords, shape.tokens);
    search.longest = search.tokens.longest;
    search.entry_length = search.tokens.entry_length.data();
    return;
  }
  search.bytes = build_byte_automaton(keywords);
  search.longest = search.bytes.longest;
  search.entry_length = search.bytes.entry_length.data();
  if (choice == EngineChoice::bytes_wide) widen_table(search.bytes);
  if (choice == EngineChoice::bytes_trie) drop_table(search.bytes);
  // The table is built where it fits its memory limit, which only the
  // trie's number of states tells.
  if (kind != EngineKind::nothing && !has_table(search.bytes)) search.kind = EngineKind::byte_trie;
}

}  // namespace

SearchBuild build_search(const Dictionary& dictionary, EngineChoice choice) {
  SearchBuild built;
  SearchEngine& search = built.search;
  try {
    search.dictionary = &dictionary;
    build_engine(search, dictionary.entries, choice);
  } catch (const std::bad_alloc&) {
    search = SearchEngine{};
    built.failure = RunFailure{std::string(ENTRY_ALLOCATION_FAILURE),
                               {},
                               localized("the dictionary does not fit in memory"),
                               FailureLines::reason};
    return built;
  }
  // The substitution looks back at most one keyword length, so a ring of
  // the next power of two above it never reuses a slot still undecided. For
  // long keywords the ring starts shorter, and the substitution lengthens it
  // only for a text that notes starts further apart.
  search.first_ring = 64;
  while (search.first_ring < search.longest + 2 &&
         search.first_ring < TextScratch::FIRST_RING_LIMIT) {
    search.first_ring *= 2;
  }
  search.build = next_build();
  return built;
}

void prepare_scratch(const SearchEngine& search, SearchScratch& scratch) {
  if (scratch.prepared_for == search.build) return;
  const bool tokens = search.kind == EngineKind::tokens;
  for (TextScratch& text : scratch.texts) {
    text.slots.assign(search.first_ring, SubstitutionSlot{});
    text.noted.assign(search.first_ring / 64, 0);
    for (unsigned byte = 0; byte < 256; ++byte) {
      text.plain.byte_class[byte] = search.bytes.byte_class[byte];
      text.plain.in_word[byte] = is_alphanumeric(static_cast<unsigned char>(byte));
    }
    column_offsets(search.bytes, text.plain.byte_class, text.plain.column);
    if (tokens) token_alphabet(search.tokens, nullptr, text.plain.tokens);
    text.mapped_by = nullptr;
    text.mapped_to_text.clear();
    text.to_text_mapped_by = nullptr;
    text.replacements_mapped_by = nullptr;
  }
  scratch.prepared_for = search.build;
}

}  // namespace keyswap
