// The text mode's translation: a plain text file translated with the
// keyword dictionary into a byte-for-byte copy in which whole-word keywords
// are replaced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "search/search_engine.h"
#include "search/translation_rules.h"

namespace keyswap {

// Translates the whole of `in` into `out` with the caller's scratch, under
// `rules`, in large blocks and with bounded memory however long the file or
// its lines; returns how many keywords it replaced. Read and write failures
// raise "File Read Error" and "File write Error", naming the file.
std::uint64_t translate_lines(std::FILE* in, std::string_view in_name, std::FILE* out,
                              std::string_view out_name, const SearchEngine& search,
                              SearchScratch& scratch,
                              const TranslationRules& rules = TranslationRules{});

}  // namespace keyswap
