// The search over a dictionary's keywords, as the rest of the program holds
// it: one engine chosen and built for the dictionary, read-only once built,
// and the working memory a search needs in a scratch object each caller
// owns. Several callers may share one engine, each with its own scratch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dictionary/dictionary.h"
#include "fatal/run_failure.h"
#include "search/byte_automaton.h"
#include "search/token_automaton.h"

namespace keyswap {

// Which engine serves a dictionary. Only the search's own files look at it.
enum class EngineKind : std::uint8_t {
  nothing,     // no keyword: every text is copied as it is
  byte_table,  // the byte automaton with its complete table
  byte_trie,   // the byte automaton through its trie and failure links
  tokens,      // the token automaton
};

// What build_search is to build: the engine the keywords call for, or one
// engine whatever the keywords, for tests that compare them: the byte
// automaton with its table where it fits, with its table in 32-bit cells
// however few its states, through its trie alone, and the token automaton.
enum class EngineChoice : std::uint8_t { measured, bytes, bytes_wide, bytes_trie, tokens };

// Every engine a dictionary can be searched with, for tests.
inline constexpr std::array<EngineChoice, 4> EVERY_ENGINE = {
    EngineChoice::bytes, EngineChoice::bytes_wide, EngineChoice::bytes_trie, EngineChoice::tokens};

struct SearchEngine {
  // The dictionary searched for: it outlives the engine and stays as it was.
  const Dictionary* dictionary = nullptr;
  EngineKind kind = EngineKind::nothing;
  // Only the automaton of `kind` is built; the other stays empty.
  ByteAutomaton bytes;
  TokenAutomaton tokens;
  std::size_t longest = 0;                      // the longest keyword's length
  const std::uint32_t* entry_length = nullptr;  // per entry, its keyword's length
  // The ring of starts a scratch begins with (see TextScratch).
  std::size_t first_ring = 64;
  // Tells this build from any other, so that a scratch knows when it must
  // be prepared again.
  std::uint64_t build = 0;
};

// The longest passing keyword noted at a start: its entry, or NO_ENTRY.
// Entries run longest first, and the keywords noted at one start all differ
// in length, so the longer of two is the one with the smaller entry number.
struct SubstitutionSlot {
  std::uint32_t entry = ByteAutomaton::NO_ENTRY;
};

// How the bytes of a text are read while matching: the byte automaton's
// class of each byte, where that class's column of the complete table
// starts, whether the byte belongs to a word, and the same bytes as the
// token automaton reads them.
struct MatchAlphabet {
  std::array<std::uint8_t, 256> byte_class{};
  std::array<std::uint32_t, 256> column{};
  std::array<bool, 256> in_word{};
  TokenAlphabet tokens;
};

// A keyword to be replaced, at `start` of the text, by its entry.
struct DecidedReplacement {
  std::size_t start = 0;
  std::uint32_t entry = 0;
};

// The working memory of one text's search: per start position (in a ring
// as long as the longest keyword allows) the keyword noted there, and a bit
// for each position that has one. The ring starts at most FIRST_RING_LIMIT
// slots long; a longer one grows only when a text needs it, so a dictionary
// of very long keywords does not cost four bytes per keyword byte again for
// each scratch.
struct TextScratch {
  static constexpr std::size_t FIRST_RING_LIMIT = 4096;
  std::vector<SubstitutionSlot> slots;
  std::vector<std::uint64_t> noted;
  MatchAlphabet plain;   // bytes as they are
  MatchAlphabet mapped;  // bytes read through `mapped_by`
  const std::array<unsigned char, 256>* mapped_by = nullptr;
  // Replacements inserted through a map: where the to dictionary's text is
  // at most MAPPED_COPY_LIMIT bytes, that text as `to_text_mapped_by`
  // converts it, made once for each map in a row, so that they are copied
  // whole. A larger one would cost every scratch its size again: its
  // replacements are converted as they are stored, those of printable
  // ASCII only (which a code page keeps) after one look at their bytes. So a
  // scratch costs at most the limit more whatever the dictionary's size.
  static constexpr std::size_t MAPPED_COPY_LIMIT = std::size_t{256} << 10;
  std::string mapped_to_text;
  const std::array<unsigned char, 256>* to_text_mapped_by = nullptr;
  // Whether the map replacements were last converted through as they were
  // stored keeps printable ASCII, worked out once for each map in a row.
  const std::array<unsigned char, 256>* replacements_mapped_by = nullptr;
  bool replacement_map_keeps_ascii = false;
  // The replacements decided and not yet written out.
  std::array<DecidedReplacement, 128> decided{};
};

// A caller's working memory for searches with one engine: one TextScratch
// per text searched at the same time. It is prepared for the engine on its
// first use, and again whenever it meets another build.
struct SearchScratch {
  std::uint64_t prepared_for = 0;  // the engine's `build`; 0: none
  std::array<TextScratch, 2> texts;
};

// A search built over a dictionary, or why it could not be.
struct SearchBuild {
  SearchEngine search;  // empty (it finds nothing) on failure
  std::optional<RunFailure> failure;
};

// Builds the search over `dictionary`, which must outlive it: the engine,
// or "Memory allocation failure." for a search that does not fit in memory.
SearchBuild build_search(const Dictionary& dictionary,
                         EngineChoice choice = EngineChoice::measured);

// Makes `scratch` ready for searches with `search`, if it is not already.
void prepare_scratch(const SearchEngine& search, SearchScratch& scratch);

// The length of the longest keyword, and per entry its keyword's length.
inline std::size_t longest_keyword(const SearchEngine& search) { return search.longest; }
inline const std::uint32_t* keyword_lengths(const SearchEngine& search) {
  return search.entry_length;
}

}  // namespace keyswap
