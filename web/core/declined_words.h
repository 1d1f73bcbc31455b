// The words no keyword covers once the reader has declined some changes:
// a declined replacement leaves its keyword as it stood, so its words are
// left to translate as much as the words no keyword matched.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary_tool/numbered_dictionary.h"
#include "search/translation_rules.h"

namespace keyswap {

using WordList = std::vector<std::pair<std::string, std::uint64_t>>;

// Per label number, the places (in the label's list of replacements) of
// the replacements declined.
using DeclinedLabels = std::map<std::uint64_t, std::set<std::uint32_t>>;

// The declined changes as the page sends them: "LABEL:I,I;LABEL:I", each
// label by its number and its replacements by their place in it.
DeclinedLabels parse_declined(std::string_view text);

// What one worksheet's declines change in the words counted: per word,
// how many more (or fewer) the declined labels hold once their declined
// replacements are undone.
struct DeclinedDelta {
  std::string declined;  // the declines it was counted for, as the page sent them
  std::map<std::string, std::int64_t> words;
  std::string fault;  // why the worksheet could not be walked, if it could not
};

// The words counted so far: the deltas of the worksheets last asked for,
// by name, so that a worksheet whose declines did not change since is not
// walked again, and the words they add up to, so that only the deltas that
// changed are added again. Valid for one translation of the files under
// one dictionary and one set of rules.
struct DeclinedCache {
  std::map<std::string, DeclinedDelta> files;
  std::map<std::string, std::int64_t> totals;  // the accepted words and every delta
  bool started = false;                        // totals hold the accepted words
};

// The words coverage counted with every change accepted (`accepted`, as
// words_by_frequency gives them) changed by the declines of each worksheet
// in `declined` (name to declines as the page sends them): each declined
// label's words are counted once with all its replacements and once
// without those declined, and the difference is applied. The most frequent
// first, equal counts by their bytes, as coverage lists them. `cache` is
// left holding the worksheets of `declined` (`accepted` is read only on its
// first use); one that cannot be walked adds "NAME: reason" to `faults`.
WordList words_with_declined(NumberedDictionary& numbered, const TranslationRules& rules,
                             const WordList& accepted,
                             const std::map<std::string, std::string>& declined,
                             DeclinedCache& cache, std::vector<std::string>& faults);

}  // namespace keyswap
