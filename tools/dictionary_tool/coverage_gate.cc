/*
 * Turns coverage counts into a pass or fail answer for a build. percentage_named reads the least
 * percentage asked for, changed_percent sums the files' counts into one figure, and gate_failure
 * compares the two and returns a message, or an empty string when nothing fails.
 */
#include "dictionary_tool/coverage_gate.h"
#include "i18n/localized.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace keyswap {

namespace {

std::string percent_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", value);
  return text;
}

}  // namespace

std::optional<double> percentage_named(std::string_view text) {
  if (text.ends_with('%')) text.remove_suffix(1);
  // A decimal comma is taken as a point: the figure the report shows a
  // German reader ("95,5 %") is the one they give back.
  std::string figure(text);
  // Just the first comma is replaced: "1,5,5" becomes "1.5,5", the parse stops at the second
  // comma, and the text is refused because end is not last.
  if (const std::size_t comma = figure.find(','); comma != std::string::npos) figure[comma] = '.';
  double value = 0;
  const char* const last = figure.data() + figure.size();
  const auto [end, error] = std::from_chars(figure.data(), last, value);
  if (figure.empty() || error != std::errc() || end != last || value < 0 || value > 100) {
    return std::nullopt;
  }
  return value;
}

double changed_percent(const std::vector<FileCoverage>& files) {
  std::uint64_t changed = 0;
  std::uint64_t to_translate = 0;
  for (const FileCoverage& file : files) {
    // Counts are summed before dividing, so large files weigh more: 1 of 1 and 0 of 9 give 10, not
    // the mean of 50.
    changed += file.changed;
    to_translate += file.to_translate;
  }
  if (to_translate == 0) return 100;
  return 100.0 * static_cast<double>(changed) / static_cast<double>(to_translate);
}

std::string gate_failure(const CoverageGate& gate, const std::vector<FileCoverage>& files) {
  if (gate.fail_under) {
    const double figure = changed_percent(files);
    // The unrounded figure is compared, and one equal to the limit passes. When this test fails,
    // untranslated labels are not reported as well.
    if (figure < *gate.fail_under) {
      return localized_format(
          "%s of the labels with anything to translate are changed, under the %s asked for",
          {percent_text(figure), percent_text(*gate.fail_under)});
    }
  }
  if (gate.fail_if_untranslated) {
    std::uint64_t left = 0;
    for (const FileCoverage& file : files) left += file.left;
    if (left > 0) {
      return fill_format(localized_count("%s label holds an untranslated word",
                                         "%s labels hold an untranslated word", left),
                         {std::to_string(left)});
    }
  }
  return "";
}

}  // namespace keyswap
