/*
 * Recases a replacement in place: the matched text's letters pick one of three patterns, and the
 * rule's upper-case table then raises all, one or none of the replacement's bytes, never lowering
 * any by design of the pattern.
 */
#include "search/letter_case.h"

namespace keyswap {

namespace {

enum class CasePattern { as_written, capitals, capitalised };

CasePattern pattern_of(const CaseRule& rule, std::string_view matched) {
  std::size_t letters = 0;
  bool first_upper = false;
  bool later_upper = false;
  bool any_lower = false;
  for (char c : matched) {
    const LetterKind kind = rule.kind[static_cast<unsigned char>(c)];
    if (kind == LetterKind::other) continue;
    if (kind == LetterKind::lower) {
      any_lower = true;
    } else if (letters == 0) {
      first_upper = true;
    } else {
      later_upper = true;
    }
    ++letters;
  }
  // Must precede the all-capitals test, which a lone capital also passes: "A" turns "word" into
  // "Word", not "WORD".
  if (letters == 1 && first_upper) return CasePattern::capitalised;
  if (letters > 0 && !any_lower) return CasePattern::capitals;
  // Mixed case such as "McDonald", or no letters at all, falls through to as_written.
  if (first_upper && !later_upper) return CasePattern::capitalised;
  return CasePattern::as_written;
}

}  // namespace

void apply_case(const CaseRule& rule, std::string_view matched, char* replacement,
                std::size_t length) {
  const CasePattern pattern = pattern_of(rule, matched);
  if (pattern == CasePattern::as_written) return;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(replacement[i]);
    if (pattern == CasePattern::capitals) {
      replacement[i] = static_cast<char>(rule.upper[c]);
    } else if (rule.kind[c] != LetterKind::other) {
      // Bytes before the first letter are skipped, and those after it keep their case.
      replacement[i] = static_cast<char>(rule.upper[c]);
      return;
    }
  }
}

}  // namespace keyswap
