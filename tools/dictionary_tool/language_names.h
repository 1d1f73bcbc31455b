// The names of languages, in English and in the language itself, as
// glossaries head their columns with them ("English,Deutsch").
#pragma once

#include <string>
#include <string_view>

namespace keyswap {

// Whether `text` (UTF-8; blanks around it ignored, in any case) names a
// language: at least every official language of the European Union, in
// English or in itself, and a few more that translators often meet.
bool is_language_name(std::string_view text);

// `text` (UTF-8) with its Latin, Greek and Cyrillic capitals made small;
// bytes that are not UTF-8 are kept.
std::string small_letters(std::string_view text);

}  // namespace keyswap
