// A search over tokens rather than bytes. A token is a maximal run of ASCII
// letters and digits (a word) or one other byte. Every valid occurrence of a
// keyword begins and ends on token edges: a keyword beginning with a letter
// or digit needs a byte outside words before it, every occurrence needs one
// after it, and inside the keyword the text has the keyword's own bytes, so
// its own token edges. A keyword is thus a short sequence of symbols (one
// per word it holds, one per other byte), and an Aho-Corasick automaton over
// these symbols takes one step per token of the text instead of one per
// byte, with tables a fraction of the byte automaton's.
//
// Each word of the text is folded to lower case and looked up in a hash
// table of the words the keywords hold; every other word is one "unknown"
// symbol that has no edge anywhere, so it always leads back to the root.
// The end test (no letter or digit after an occurrence) is the caller's,
// at each stop where keywords end; the start test is implied by the tokens.
//
// At the root, where the text spends most of its time, the search reads a
// block at a time in two passes: first it finds every word of the block
// (and every byte that begins a keyword) from masks of 64 bytes and looks
// all of the words up, independent lookups the processor overlaps; then
// the automaton steps only from the tokens that begin keywords, token by
// token until it is back at the root. A byte outside words that begins
// keywords is looked up there with the word right after it, as one key.
// Texts read through a map that changes letters or digits are read token by
// token throughout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary.h"

namespace keyswap {

struct TokenAutomaton {
  static constexpr std::uint32_t NO_ENTRY = 0xFFFFFFFFU;
  // A byte symbol is the byte itself; word symbols follow them. A letter is
  // never a token of its own, so its code serves as the symbol of every
  // word and byte that no keyword holds.
  static constexpr std::uint32_t UNKNOWN = 'a';
  static constexpr std::uint32_t FIRST_WORD = 256;
  // Words up to this long are kept whole in their slot of the word table.
  static constexpr std::size_t SHORT_WORD = 16;
  // A word of the keywords of at most SHORT_WORD bytes, folded, as two
  // halves with zero after its end (no word holds a zero byte, so the halves
  // tell its length too); an empty slot is all zero.
  struct WordHead {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
  };
  // Set in the symbol of a bucket's first slot when a word whose home is
  // that bucket lives in a later one.
  static constexpr std::uint32_t OVERFLOWED = 0x80000000U;
  // A longer word: its folded bytes are long_text[offset, offset + length).
  struct LongWord {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;  // 0: an empty slot
    std::uint32_t symbol = 0;
  };
  struct Edge {
    std::uint32_t symbol;
    std::uint32_t child;
  };

  // The short words in buckets of two slots (32 bytes, half a cache line),
  // a power of two of them and at least one per word, so that few buckets
  // overflow; a word goes to the first bucket from its home on with a free
  // slot. Per slot, its symbol.
  std::vector<WordHead> heads;
  std::vector<std::uint32_t> word_symbol;
  // The short words that begin keywords, for the first pass at the root,
  // where the text spends most of its time: in buckets of eight slots, per
  // slot the top 16 bits of the word's hash made odd (0: an empty slot),
  // compared eight at once, and the word's place among the words that
  // begin keywords (below), where only the words whose prints match are
  // compared whole; one that is not the word there, since two words may
  // share a print, is looked up in the word table. A word goes to
  // the first bucket from its home on with a free slot, and a home whose
  // words went further is marked. Two to four words a bucket keep the
  // table small (4 KiB at 1,000 such words, 64 KiB at 10,000) while few
  // spill. Beside the words, the table holds the pairs of a byte outside
  // words that begins keywords (where no keyword is that byte alone) and a
  // word of at most SHORT_WORD - 1 bytes after it on a keyword's path: the
  // byte, then the word, as one key. A byte that is not a letter or digit
  // begins such a key, so it is never a word's; the first pass looks the
  // pair up where the text has the byte right before a word, and finds the
  // state after both in one lookup as it does for a word.
  static constexpr std::size_t ROOT_SLOTS = 8;
  // The sieve that lets most other words pass by without a lookup
  // (token_words.h): with few words that begin keywords, the bits of a
  // filter of their keys and the shift that takes a key's mix to its bit;
  // with more, where such a filter would fill up and leave the cache, the
  // cells of their first two bytes and lengths. One of the two is empty.
  std::vector<std::uint64_t> root_filter;
  unsigned root_filter_shift = 64;
  std::vector<std::uint32_t> root_sieve;
  std::vector<std::uint16_t> root_print;
  // Per slot, the word's place among the words that begin keywords, whose
  // keys and the states they lead to from the root lie one after another
  // (the confirmation reads them and nothing of the larger word table).
  // Most such words are a keyword of their own that no other keyword goes
  // on from: for such a word the search has nothing to follow, and it
  // keeps the keyword's entry marked LEAF in place of the state.
  static constexpr std::uint32_t LEAF = 0x40000000U;
  // Per byte symbol, what the root table holds of the pairs it begins:
  // PAIRS where it holds them all but those of words of SHORT_WORD bytes or
  // more, COMPLETE_PAIRS besides where no keyword holds that byte followed
  // by a byte outside words, so that where the next token is such a byte,
  // or a short word whose pair the table lacks, the byte leads nowhere: the
  // search, failing there, would read the next token from the root, as its
  // own anchor does.
  static constexpr std::uint8_t PAIRS = 1;
  static constexpr std::uint8_t COMPLETE_PAIRS = 2;
  std::array<std::uint8_t, 256> starter_pairs{};
  std::vector<std::uint32_t> root_word;
  std::vector<WordHead> root_key;
  std::vector<std::uint32_t> root_state;
  std::vector<std::uint8_t> root_spilled;
  std::uint64_t root_mask = 0;
  std::uint64_t bucket_mask = 0;
  // The longer words, by open addressing over twice their number.
  std::vector<LongWord> long_words;
  std::uint64_t long_mask = 0;
  std::string long_text;
  std::size_t longest_word = 0;

  // Per byte outside words: its symbol, or UNKNOWN when no keyword holds it.
  std::array<std::uint8_t, 256> byte_symbol{};

  // The automaton; state 0 is the root. The root has a row over all
  // symbols; the other states their edges sorted by symbol, state s's from
  // edge_begin[s] to edge_begin[s + 1].
  std::vector<std::uint32_t> root_next;
  std::vector<std::uint32_t> edge_begin;
  std::vector<Edge> edges;
  std::vector<std::uint32_t> failure;
  // Per state: the keyword ending exactly there (the first in list order
  // among equal ones), and the first state at or down its failure chain
  // where a keyword ends (0: none).
  std::vector<std::uint32_t> entry;
  std::vector<std::uint32_t> first_output;
  // Per state: the length in bytes of the text it stands for (its words
  // have their lengths whatever their case).
  std::vector<std::uint32_t> depth;

  // Per entry: the length of its keyword in bytes.
  std::vector<std::uint32_t> entry_length;
  std::size_t longest = 0;
};

// How a text's bytes are read by the token search: whether each byte is in
// a word, its folded form for word keys, its symbol outside words, and
// whether it can be passed over at the root. `unmapped_words` says that
// words read exactly as their own bytes folded (no map, or one that keeps
// letters and digits), which lets the scan fold eight bytes at a time.
struct TokenAlphabet {
  std::array<bool, 256> in_word{};
  std::array<unsigned char, 256> folded{};
  std::array<std::uint8_t, 256> symbol{};
  std::array<bool, 256> passed_at_root{};
  bool unmapped_words = true;
  // The bytes outside words that begin keywords, compared sixteen at a
  // time when there are at most MAX_STARTERS of them; the slots beyond them
  // repeat the first. With more of them, the slots hold instead the most
  // common bytes of texts that begin none (a blank, a line end, a comma,
  // and the NUL that ends each label of a worksheet's batch), and every
  // other byte outside words is taken for a candidate: one that begins no
  // keyword leads nowhere from the root and is dropped there.
  static constexpr std::size_t MAX_STARTERS = 4;
  std::array<unsigned char, MAX_STARTERS> starters{};
  std::size_t starter_count = 0;
};

// Where the search stands: the position after the last token read, and the
// state it left.
struct TokenCursor {
  std::size_t next = 0;
  std::uint32_t state = 0;
  // The tokens of the block from `block` on that begin keywords, as the
  // search found them at the root, by offset in the block, each with the
  // state it leads to or its LEAF entry: those before anchor_next have been
  // taken; the block's words reach to block_end.
  static constexpr std::size_t BLOCK = 1024;
  struct Anchor {
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t state;
  };
  std::array<Anchor, BLOCK + 1> anchors;
  std::size_t anchor_count = 0;
  std::size_t anchor_next = 0;
  std::size_t block = 0;
  std::size_t block_end = 0;
  // The stops of the last run: the position after the token, and the
  // state the search was in there, or (marked LEAF) the entry of a word
  // read at the root that is a keyword no other goes on from.
  static constexpr std::size_t MAX_STOPS = 64;
  struct Stop {
    std::size_t next;
    std::uint32_t state;
  };
  std::array<Stop, MAX_STOPS> stops;
};

// How many symbols and how many words the keywords hold, counted with their
// repeats: the build sizes its lists by them once.
struct SymbolCount {
  std::size_t symbols = 0;
  std::size_t words = 0;
};

// Builds the automaton over the keywords of `keywords` (already lowercased), whose
// positions are their entry numbers, and which hold `count` symbols. Empty
// keywords are left out.
TokenAutomaton build_token_automaton(std::span<const DictEntry> keywords, const SymbolCount& count);

inline bool has_tokens(const TokenAutomaton& index) { return !index.edge_begin.empty(); }

// The alphabet of texts read through `map` (null: bytes as they are).
void token_alphabet(const TokenAutomaton& index, const std::array<unsigned char, 256>* map,
                    TokenAlphabet& alphabet);

// The cursor at `begin` of `match` (`size` bytes): a word that began before
// `begin` cannot begin a keyword, so it is passed over.
void first_token(const TokenAlphabet& alphabet, const unsigned char* match, std::size_t size,
                 std::size_t begin, TokenCursor& cursor);

// Reads the tokens of `match` that end by `scan_end`, from the cursor on,
// and notes in cursor.stops each one after which a keyword ends, until
// MAX_STOPS are noted or no further token ends by `scan_end` (a word that
// reaches `size` ends there, whatever lies beyond). Returns how many it
// noted: 0 once the text is done. Handing the stops over in runs keeps the
// search's state in registers across most of the keywords it finds.
std::size_t run_tokens(const TokenAutomaton& index, const TokenAlphabet& alphabet,
                       const unsigned char* match, std::size_t size, std::size_t scan_end,
                       TokenCursor& cursor);

}  // namespace keyswap
