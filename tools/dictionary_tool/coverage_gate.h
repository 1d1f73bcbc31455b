// The gate a build can put on a translation: coverage's figure (labels
// changed of the labels with anything to translate) against a least
// percentage, or no untranslated word at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/coverage.h"

namespace keyswap {

struct CoverageGate {
  std::optional<double> fail_under;  // percent, 0-100
  bool fail_if_untranslated = false;
};

// "80", "80.5" or "80%"; nothing when it is no percentage from 0 to 100.
std::optional<double> percentage_named(std::string_view text);

// Labels changed of labels with anything to translate, in percent; 100
// when none has anything to translate.
double changed_percent(const std::vector<FileCoverage>& files);

// Why the gate is shut, or empty when the coverage passes it.
std::string gate_failure(const CoverageGate& gate, const std::vector<FileCoverage>& files);

}  // namespace keyswap
