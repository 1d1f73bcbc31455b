/*
 * Turns the page's decline strings into changes to the word counts. For each worksheet whose
 * decline string is new or different, the labels named in it are counted twice, and the signed
 * difference is kept in the cache. Those differences go into running totals that start from the
 * accepted words. Stale differences are subtracted before new ones are added, and the list
 * returned is built from the totals.
 */
#include "declined_words.h"

#include <algorithm>

#include "dictionary_tool/coverage.h"
#include "dictionary_tool/input_walk.h"
#include "search/substitute.h"

namespace keyswap {

// "7:0,2;9:1" gives {7: {0, 2}, 9: {1}}. A part without a colon is passed over, "7:" gives label 7
// an empty set, and a label named twice gathers both lists. The numbers must be decimal: stoull
// and stoul throw on text that does not start as a number.
DeclinedLabels parse_declined(std::string_view text) {
  DeclinedLabels declined;
  while (!text.empty()) {
    // Without a further ';' find gives npos, so the minimum makes the rest of the text the last
    // part.
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view part = text.substr(0, end);
    const std::size_t colon = part.find(':');
    if (colon != std::string_view::npos) {
      std::set<std::uint32_t>& replacements =
          declined[std::stoull(std::string(part.substr(0, colon)))];
      std::string_view list = part.substr(colon + 1);
      while (!list.empty()) {
        const std::size_t comma = std::min(list.find(','), list.size());
        replacements.insert(
            static_cast<std::uint32_t>(std::stoul(std::string(list.substr(0, comma)))));
        list.remove_prefix(std::min(comma + 1, list.size()));
      }
    }
    // The last part has no separator after it, and remove_prefix must not go past the end.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return declined;
}

namespace {

void add_words(std::map<std::string, std::int64_t>& totals, WordCounts& counts, std::int64_t sign) {
  for (const auto& [word, count] : words_by_frequency(counts)) {
    totals[word] += sign * static_cast<std::int64_t>(count);
  }
}

// Counts the words of the declined labels of the worksheet `name` into
// `delta`: plus those left without the declined replacements, minus those
// left with all of them.
void count_declined(DeclinedDelta& delta, NumberedDictionary& numbered,
                    const TranslationRules& rules, const std::string& name) {
  const DeclinedLabels labels = parse_declined(delta.declined);
  InputWalk walk;
  walk.rules = rules;
  delta.fault = open_input_walk(name, walk);
  if (!delta.fault.empty()) return;
  Coverage all = start_coverage(numbered);
  Coverage chosen = start_coverage(numbered);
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
    // A label without declines would count the same on both sides, so leaving it out does not
    // alter the difference.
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
  delta.fault = walk.fault;
  // A word counted 5 times in `chosen` and 3 in `all` ends at +2. After a walk that stopped early,
  // the labels read so far still count.
  add_words(delta.words, chosen.uncovered, 1);
  add_words(delta.words, all.uncovered, -1);
}

void add_delta(std::map<std::string, std::int64_t>& totals, const DeclinedDelta& delta,
               std::int64_t sign) {
  for (const auto& [word, change] : delta.words) totals[word] += sign * change;
}

}  // namespace

WordList words_with_declined(NumberedDictionary& numbered, const TranslationRules& rules,
                             const WordList& accepted,
                             const std::map<std::string, std::string>& declined,
                             DeclinedCache& cache, std::vector<std::string>& faults) {
  std::map<std::string, std::int64_t>& totals = cache.totals;
  // The totals outlive the call, so adding the accepted words again would double them.
  if (!cache.started) {
    for (const auto& [word, count] : accepted) totals[word] = static_cast<std::int64_t>(count);
    cache.started = true;
  }
  // Worksheets no longer declined in, or declined otherwise: their old
  // deltas are taken back.
  for (auto file = cache.files.begin(); file != cache.files.end();) {
    const auto now = declined.find(file->first);
    // The strings are compared as sent, so the same declines in another order are counted again.
    if (now != declined.end() && now->second == file->second.declined) {
      ++file;
      continue;
    }
    // This must come before the erase, as the entry holds the only record of what was added.
    add_delta(totals, file->second, -1);
    file = cache.files.erase(file);
  }
  for (const auto& [name, text] : declined) {
    // Entries that survived the loop above match their declines, so only missing ones are walked.
    // A kept fault is still reported on each call.
    const auto [file, added] = cache.files.try_emplace(name);
    if (added) {
      file->second.declined = text;
      count_declined(file->second, numbered, rules, name);
      add_delta(totals, file->second, 1);
    }
    if (!file->second.fault.empty()) faults.push_back(name + ": " + file->second.fault);
  }
  WordList words;
  for (const auto& [word, count] : totals) {
    // Words at zero or below are left out of the list but stay in the totals, where a later delta
    // can raise them again.
    if (count > 0) words.emplace_back(word, static_cast<std::uint64_t>(count));
  }
  // The map gave them by their bytes; a stable sort keeps that among equals.
  std::stable_sort(words.begin(), words.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  return words;
}

}  // namespace keyswap
