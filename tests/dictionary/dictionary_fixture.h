// Dictionaries for tests, loaded from the bytes of the two files, with the
// search over them and a scratch to search with.
#pragma once

#include <memory>
#include <string>

#include "dictionary/dictionary.h"
#include "search/search_engine.h"

namespace keyswap::testing {

// A dictionary and its search, as a run holds them. The dictionary lives
// on the heap, so that the search's view of it survives a move.
struct SearchedDictionary {
  std::unique_ptr<Dictionary> dictionary = std::make_unique<Dictionary>();
  SearchEngine search;
  SearchScratch scratch;
};

// Loads the dictionary pair whose files hold `from_bytes` and `to_bytes`,
// and builds the search `choice` asks for.
SearchedDictionary dictionary_of(const std::string& from_bytes, const std::string& to_bytes,
                                 EngineChoice choice = EngineChoice::measured);

// The same from entries in dictionary-line order.
SearchedDictionary dictionary_from(const std::vector<KeywordPair>& entries,
                                   EngineChoice choice = EngineChoice::measured);

// Builds the search over the same dictionary anew.
void rebuild_search(SearchedDictionary& searched, EngineChoice choice);

}  // namespace keyswap::testing
