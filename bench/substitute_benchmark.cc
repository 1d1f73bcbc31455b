// Microbenchmarks of the keyword substitution on texts the size of a
// worksheet label, of a text line and of a long paragraph, with 10 to
// 10,000 keywords, and of loading dictionaries of 1,000 to 100,000 entries.
//
// The words are made up from syllables, so that keywords share prefixes
// with one another and with the other words of the text, as real ones do;
// about one word in five of each text is a keyword.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dictionary/dictionary.h"
#include "random.h"
#include "search/substitute.h"

namespace {

using keyswap::bench::Random;

constexpr std::array<std::string_view, 20> ONSETS = {"",  "b",  "c",  "d",  "f",  "g", "k",
                                                     "l", "m",  "n",  "p",  "r",  "s", "t",
                                                     "v", "st", "tr", "ch", "sh", "th"};
constexpr std::array<std::string_view, 8> NUCLEI = {"a", "e", "i", "o", "u", "ea", "ou", "ai"};
constexpr std::array<std::string_view, 8> CODAS = {"", "n", "r", "s", "t", "nd", "ng", "ll"};

// Distinct made-up words: the first `keywords` of them are keywords (one in
// ten of two words, one in twenty with a leading brace), the rest are
// ordinary words.
struct Words {
  std::vector<std::string> keywords;
  std::vector<std::string> others;
};

Words make_words(std::size_t keywords, std::size_t others) {
  Random random{42};
  std::unordered_set<std::string> used;
  Words words;
  while (words.keywords.size() + words.others.size() < keywords + others) {
    std::string word;
    std::size_t syllables = 1 + random.below(3);
    for (std::size_t i = 0; i < syllables; ++i) {
      word += ONSETS[random.below(ONSETS.size())];
      word += NUCLEI[random.below(NUCLEI.size())];
      word += CODAS[random.below(CODAS.size())];
    }
    if (!used.insert(word).second) continue;
    if (words.keywords.size() < keywords) {
      std::size_t n = words.keywords.size();
      if (n % 10 == 3) word += " to";
      if (n % 20 == 7) word.insert(0, 1, '{');
      words.keywords.push_back(std::move(word));
    } else {
      words.others.push_back(std::move(word));
    }
  }
  return words;
}

std::unique_ptr<keyswap::Dictionary> make_dictionary(const std::vector<std::string>& keywords) {
  std::vector<keyswap::KeywordPair> entries;
  entries.reserve(keywords.size());
  for (const std::string& keyword : keywords) {
    entries.push_back(keyswap::KeywordPair{keyword, "Replaced" + keyword, false});
  }
  auto dictionary = std::make_unique<keyswap::Dictionary>();
  keyswap::build_dictionary(*dictionary, entries);
  return dictionary;
}

// A text of about `size` bytes, one word in five a keyword.
std::string make_text(const Words& words, std::size_t size, std::uint64_t seed) {
  Random random{seed};
  std::string text;
  while (text.size() < size) {
    if (!text.empty()) text += random.below(10) == 0 ? ", " : " ";
    if (random.below(5) == 0) {
      text += words.keywords[random.below(words.keywords.size())];
    } else {
      text += words.others[random.below(words.others.size())];
    }
  }
  return text;
}

struct Fixture {
  Words words;
  // On the heap, so that the search's view of it survives the fixture's moves.
  std::unique_ptr<keyswap::Dictionary> dictionary;
  keyswap::SearchEngine search;
  keyswap::SearchScratch scratch;
  std::vector<std::string> texts;  // several, so that one text's luck does not decide
};

Fixture make_fixture(std::size_t keywords, std::size_t text_size) {
  Fixture fixture{make_words(keywords, 5000), {}, {}, {}, {}};
  fixture.dictionary = make_dictionary(fixture.words.keywords);
  fixture.search = keyswap::build_search(*fixture.dictionary).search;
  for (std::uint64_t seed = 1; seed <= 64; ++seed) {
    fixture.texts.push_back(make_text(fixture.words, text_size, seed));
  }
  return fixture;
}

std::size_t total_size(const std::vector<std::string>& texts) {
  std::size_t size = 0;
  for (const std::string& text : texts) size += text.size();
  return size;
}

// Arguments: keywords, text size.
void BM_SubstituteSpan(benchmark::State& state) {
  Fixture fixture = make_fixture(static_cast<std::size_t>(state.range(0)),
                                 static_cast<std::size_t>(state.range(1)));
  std::string out;
  for (auto _ : state) {
    for (const std::string& text : fixture.texts) {
      out.clear();
      keyswap::substitute_span(fixture.search, fixture.scratch,
                               keyswap::SubstitutionText{text, text, nullptr}, 0, false, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * total_size(fixture.texts)));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixture.texts.size()));
}

// A whole text translated in place, with a scratch of its own and the copy
// of the text included.
void BM_SubstituteKeywords(benchmark::State& state) {
  Fixture fixture = make_fixture(static_cast<std::size_t>(state.range(0)),
                                 static_cast<std::size_t>(state.range(1)));
  std::string text;
  for (auto _ : state) {
    for (const std::string& original : fixture.texts) {
      text = original;
      keyswap::SearchScratch scratch;
      std::string out;
      out.reserve(text.size());
      keyswap::substitute_span(fixture.search, scratch,
                               keyswap::SubstitutionText{text, text, nullptr}, 0, false, out);
      text = std::move(out);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * total_size(fixture.texts)));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fixture.texts.size()));
}

void substitution_arguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"keywords", "bytes"});
  for (std::int64_t size : {40, 80, 4096}) {
    for (std::int64_t keywords : {10, 100, 1000, 10000}) benchmark->Args({keywords, size});
  }
}

BENCHMARK(BM_SubstituteSpan)->Apply(substitution_arguments);
BENCHMARK(BM_SubstituteKeywords)->Apply(substitution_arguments);

// Loading from two dictionary streams, line reading and indexing included.
// The keywords are in no particular order of length, so the longest-first
// ordering has real work to do.
void BM_LoadDictionary(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  Words words = make_words(count, 0);
  std::string from_text;
  std::string to_text;
  for (const std::string& keyword : words.keywords) {
    from_text += keyword;
    from_text += '\n';
    to_text += "Replaced" + keyword;
    to_text += '\n';
  }
  std::FILE* from = fmemopen(from_text.data(), from_text.size(), "r");
  std::FILE* to = fmemopen(to_text.data(), to_text.size(), "r");
  if (from == nullptr || to == nullptr) {
    state.SkipWithError("fmemopen failed");
    return;
  }
  for (auto _ : state) {
    std::rewind(from);
    std::rewind(to);
    keyswap::Dictionary dictionary;
    keyswap::load_dictionary(dictionary, from, to);
    const keyswap::SearchEngine search = keyswap::build_search(dictionary).search;
    benchmark::DoNotOptimize(search.entry_length);
    keyswap::free_dictionary(dictionary);
  }
  std::fclose(from);
  std::fclose(to);
  state.SetComplexityN(static_cast<std::int64_t>(count));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

BENCHMARK(BM_LoadDictionary)
    ->ArgName("entries")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
