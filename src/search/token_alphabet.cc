// The alphabet of the search over tokens: how a text read through a map
// (or as it is) is split into words and other bytes, and which of those
// bytes the first pass looks for at the root.

#include <array>
#include <cstddef>
#include <cstdint>

#include "dictionary/ascii.h"
#include "search/token_automaton.h"

namespace keyswap {

void token_alphabet(const TokenAutomaton& index, const std::array<unsigned char, 256>* map,
                    TokenAlphabet& alphabet) {
  alphabet.unmapped_words = true;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned char seen = map == nullptr ? static_cast<unsigned char>(byte) : (*map)[byte];
    const bool in_word = is_alphanumeric(seen);
    alphabet.in_word[byte] = in_word;
    alphabet.folded[byte] = ascii_lower(seen);
    alphabet.symbol[byte] =
        in_word ? static_cast<std::uint8_t>(TokenAutomaton::UNKNOWN) : index.byte_symbol[seen];
    alphabet.passed_at_root[byte] = !in_word && index.root_next[alphabet.symbol[byte]] == 0;
    const bool as_stored = in_word == is_alphanumeric(static_cast<unsigned char>(byte)) &&
                           (!in_word || alphabet.folded[byte] == (byte | 0x20));
    alphabet.unmapped_words = alphabet.unmapped_words && as_stored;
  }
  alphabet.starter_count = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (alphabet.in_word[byte] || alphabet.passed_at_root[byte]) continue;
    if (alphabet.starter_count < TokenAlphabet::MAX_STARTERS) {
      alphabet.starters[alphabet.starter_count] = static_cast<unsigned char>(byte);
    }
    ++alphabet.starter_count;
  }
  if (alphabet.starter_count > TokenAlphabet::MAX_STARTERS) {
    // A letter in a slot matches nothing the pass keeps: its bit is a word's.
    alphabet.starters.fill('a');
    std::size_t slot = 0;
    for (const unsigned char common : {' ', '\n', ',', '\0'}) {
      if (alphabet.passed_at_root[common]) alphabet.starters[slot++] = common;
    }
    return;
  }
  for (std::size_t i = alphabet.starter_count; i < TokenAlphabet::MAX_STARTERS; ++i) {
    alphabet.starters[i] = alphabet.starters[0];
  }
}

}  // namespace keyswap
