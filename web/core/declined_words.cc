#include "declined_words.h"

#include <algorithm>
#include <string_view>

#include "dictionary_tool/coverage.h"
#include "dictionary_tool/input_walk.h"
#include "search/substitute.h"

namespace keyswap {

namespace {

void add_words(std::map<std::string, std::int64_t>& totals, WordCounts& counts, std::int64_t sign) {
  for (const auto& [word, count] : words_by_frequency(counts)) {
    totals[word] += sign * static_cast<std::int64_t>(count);
  }
}

// Counts the words of the declined labels of the worksheet `name`, into
// `all` with every replacement and into `chosen` without those declined.
std::string count_declined(Coverage& all, Coverage& chosen, NumberedDictionary& numbered,
                           const TranslationRules& rules, const std::string& name,
                           const DeclinedLabels& labels) {
  InputWalk walk;
  walk.rules = rules;
  std::string fault = open_input_walk(name, walk);
  if (!fault.empty()) return fault;
  // The letters and code page the worksheet's words are read in, as
  // coverage reads them.
  const bool worksheet_v4 = !walk.text_file && walk.settings.convert_charset;
  for (Coverage* coverage : {&all, &chosen}) {
    coverage->sheet_text = worksheet_v4;
    coverage->letters = worksheet_v4 ? &coverage->worksheet_letters : nullptr;
  }
  const Dictionary& dictionary = numbered.dictionary;
  std::vector<Replacement> kept;
  TranslatedText text;
  while (next_translated_text(walk, numbered.search, text)) {
    const auto found = labels.find(text.number);
    if (found == labels.end()) continue;
    count_uncovered_words(all, dictionary, text);
    kept.clear();
    for (std::size_t place = 0; place < text.replacements.size(); ++place) {
      if (!found->second.contains(static_cast<std::uint32_t>(place))) {
        kept.push_back(text.replacements[place]);
      }
    }
    TranslatedText declined = text;
    declined.replacements = kept;
    count_uncovered_words(chosen, dictionary, declined);
  }
  return walk.fault;
}

}  // namespace

WordList words_with_declined(NumberedDictionary& numbered, const TranslationRules& rules,
                             const WordList& accepted,
                             const std::map<std::string, DeclinedLabels>& declined,
                             std::vector<std::string>& faults) {
  Coverage all = start_coverage(numbered);
  Coverage chosen = start_coverage(numbered);
  for (const auto& [name, labels] : declined) {
    const std::string fault = count_declined(all, chosen, numbered, rules, name, labels);
    if (!fault.empty()) faults.push_back(name + ": " + fault);
  }
  std::map<std::string, std::int64_t> totals;
  for (const auto& [word, count] : accepted) totals[word] = static_cast<std::int64_t>(count);
  add_words(totals, chosen.uncovered, 1);
  add_words(totals, all.uncovered, -1);
  WordList words;
  for (const auto& [word, count] : totals) {
    if (count > 0) words.emplace_back(word, static_cast<std::uint64_t>(count));
  }
  // The map gave them by their bytes; a stable sort keeps that among equals.
  std::stable_sort(words.begin(), words.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return words;
}

}  // namespace keyswap
