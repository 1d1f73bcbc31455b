// Starts the translation of the texts on standard error, help and reports
// (i18n/localized.h) for the running program.
#pragma once

#include <string>
#include <string_view>

namespace keyswap {

// Takes the reader's language and character set from the environment and
// points the message domain at share/locale beside the program's own
// folder, the installation's layout (and the build tree's). The language
// is chosen in the catalogue's order (LANGUAGE, LC_ALL, LC_MESSAGES, LANG),
// so standard error speaks the language of the catalogue's messages, even
// where the system has not generated that locale. Numbers and the
// classification of bytes stay the C locale's. Call once, first in main.
void start_localization() noexcept;

// The character set a locale's name gives: "ISO-8859-1" for
// "de_DE.ISO-8859-1@euro"; empty when it names none (or for null).
std::string locale_codeset(const char* locale);

// share/locale beside the folder of `executable`; empty for an empty path.
std::string installed_locale_folder(std::string_view executable);

}  // namespace keyswap
