#include "dictionary_tool/coverage_gate.h"

#include <charconv>
#include <cstdio>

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
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > 100) {
    return std::nullopt;
  }
  return value;
}

double changed_percent(const std::vector<FileCoverage>& files) {
  std::uint64_t changed = 0;
  std::uint64_t to_translate = 0;
  for (const FileCoverage& file : files) {
    changed += file.changed;
    to_translate += file.to_translate;
  }
  if (to_translate == 0) return 100;
  return 100.0 * static_cast<double>(changed) / static_cast<double>(to_translate);
}

std::string gate_failure(const CoverageGate& gate, const std::vector<FileCoverage>& files) {
  if (gate.fail_under) {
    const double figure = changed_percent(files);
    if (figure < *gate.fail_under) {
      return percent_text(figure) +
             " of the labels with anything to translate are changed, under the " +
             percent_text(*gate.fail_under) + " asked for";
    }
  }
  if (gate.fail_if_untranslated) {
    std::uint64_t left = 0;
    for (const FileCoverage& file : files) left += file.left;
    if (left > 0) {
      return std::to_string(left) + (left == 1 ? " label holds" : " labels hold") +
             " an untranslated word";
    }
  }
  return "";
}

}  // namespace keyswap
