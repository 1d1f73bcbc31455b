// The translation rules as they apply to a worksheet's labels: letters
// judged in the worksheet's own character set, and quoted strings found
// after the text's first byte, which gives the label's alignment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "search/letter_case.h"
#include "search/quoted_text.h"
#include "search/translation_rules.h"
#include "worksheet/charset.h"
#include "worksheet/sheet_case.h"
#include "worksheet/worksheet.h"

namespace keyswap {

// Whether a label whose text is `text_size` bytes once translated is
// longer than a worksheet of `settings` allows: it is still written, and
// keyswap, keyswap-batch and keyswap-dict's coverage all say so.
constexpr bool label_over_limit(std::size_t text_size, const WorksheetSettings& settings) {
  return text_size > settings.max_label_length;
}

// The case rule the labels of a worksheet with `settings` are translated
// with under `rules`: null when case is not kept.
constexpr const CaseRule* label_case_rule(const WorksheetSettings& settings,
                                          const TranslationRules& rules) {
  if (!rules.keep_case) return nullptr;
  return settings.convert_charset ? &SHEET_CASE : &ASCII_CASE;
}

// Masks the quoted strings of one label's text in `match`, a copy of it of
// `size` bytes: its first byte is the alignment prefix (a right-aligned
// label begins with '"'), never a quote, and a quote left open runs to the
// text's end. Quotes are found as the search reads the text, through code
// page 850 where the worksheet converts.
inline void mask_label_quotes(char* match, std::size_t size, const WorksheetSettings& settings) {
  if (size <= 1) return;
  QuoteState state;
  mask_quoted(match + 1, size - 1, state, settings.convert_charset ? &sheet_to_pc : nullptr, false);
}

// The view one label's text is matched in under `rules`: the text itself,
// or, when quoted strings are skipped, a masked copy of it kept in `masked`.
inline std::string_view label_match(std::string_view text, const WorksheetSettings& settings,
                                    const TranslationRules& rules, std::string& masked) {
  if (!rules.skip_quoted) return text;
  masked.assign(text);
  mask_label_quotes(masked.data(), masked.size(), settings);
  return masked;
}

}  // namespace keyswap
