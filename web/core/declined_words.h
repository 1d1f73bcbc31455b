// The words no keyword covers once the reader has declined some changes:
// a declined replacement leaves its keyword as it stood, so its words are
// left to translate as much as the words no keyword matched.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dictionary_tool/numbered_dictionary.h"
#include "search/translation_rules.h"

namespace keyswap {

using WordList = std::vector<std::pair<std::string, std::uint64_t>>;

// Per label number, the places (in the label's list of replacements) of
// the replacements declined.
using DeclinedLabels = std::map<std::uint64_t, std::set<std::uint32_t>>;

// The words coverage counted with every change accepted (`accepted`, as
// words_by_frequency gives them) changed by the declines of each worksheet
// named in `declined`: each declined label's words are counted once with
// all its replacements and once without those declined, and the difference
// is applied. The most frequent first, equal counts by their bytes, as
// coverage lists them. A worksheet that cannot be walked adds its fault to
// `faults`.
WordList words_with_declined(NumberedDictionary& numbered, const TranslationRules& rules,
                             const WordList& accepted,
                             const std::map<std::string, DeclinedLabels>& declined,
                             std::vector<std::string>& faults);

}  // namespace keyswap
