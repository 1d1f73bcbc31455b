// `keyswap-dict extract`: the untranslated words handed to a translator as
// an XLIFF 1.2 document or a PO template.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/translation_units.h"
#include "dictionary_tool/untranslated_words.h"

namespace keyswap {

enum class ExtractFormat { none, xliff, po };

struct ExtractOptions {
  ExtractFormat format = ExtractFormat::none;
  std::string output;  // empty: standard output
  ExtractLanguages languages;
};

// Sets the format a --format value names; false for an unknown one.
bool extract_format_named(std::string_view name, ExtractOptions& options);

// The document of `words`; `operands` (the dictionaries, then the paths
// walked) are named in it as its origin.
std::string extract_document(const UntranslatedWords& words, const ExtractOptions& options,
                             const std::vector<std::string>& operands);

}  // namespace keyswap
