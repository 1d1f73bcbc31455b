/*
 * Turns dictionary bytes or ready-made entries into a dictionary with a search over it. The
 * streams serve only the loading and are closed right after it. The search is built last, from the
 * filled dictionary; a rebuild replaces the search alone and leaves the entries and the scratch as
 * they were.
 */
#include "dictionary/dictionary_fixture.h"

#include <cstdio>
#include <utility>

#include "support/files.h"

namespace keyswap::testing {

SearchedDictionary dictionary_of(const std::string& from_bytes, const std::string& to_bytes,
                                 EngineChoice choice) {
  std::FILE* from = stream_of(from_bytes);
  std::FILE* to = stream_of(to_bytes);
  SearchedDictionary searched;
  load_dictionary(*searched.dictionary, from, to);
  std::fclose(from);
  std::fclose(to);
  searched.search = build_search(*searched.dictionary, choice).search;
  return searched;
}

SearchedDictionary dictionary_from(const std::vector<KeywordPair>& entries, EngineChoice choice) {
  SearchedDictionary searched;
  build_dictionary(*searched.dictionary, entries);
  searched.search = build_search(*searched.dictionary, choice).search;
  return searched;
}

void rebuild_search(SearchedDictionary& searched, EngineChoice choice) {
  searched.search = build_search(*searched.dictionary, choice).search;
}

}  // namespace keyswap::testing
