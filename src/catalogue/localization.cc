#include "catalogue/localization.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <new>

#include "catalogue/catalogue.h"
#include "i18n/localized.h"
#include "platform/executable_path.h"

namespace keyswap {

namespace {

const char* first_set(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

// A locale the system lacks still names a language: messages are then
// looked up through LANGUAGE under the C locale's UTF-8 form, which every
// current system has, so the catalogue and standard error agree; they are
// written in the character set the locale's name gives, UTF-8 when it
// names none.
void choose_language_without_locale() {
  const std::string language = catalogue_language(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                                  std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  if (language.empty()) return;
  if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) return;
  if (std::setlocale(LC_CTYPE, nullptr) == std::string_view("C")) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const std::string codeset = locale_codeset(first_set({"LC_ALL", "LC_CTYPE", "LANG"}));
    if (!codeset.empty()) ::bind_textdomain_codeset(MESSAGE_DOMAIN, codeset.c_str());
  }
  const char* list = std::getenv("LANGUAGE");
  if (list == nullptr || *list == '\0') ::setenv("LANGUAGE", language.c_str(), 1);
}

}  // namespace

std::string locale_codeset(const char* locale) {
  if (locale == nullptr) return {};
  const std::string_view name(locale);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = name.substr(dot + 1);
  return std::string(rest.substr(0, rest.find('@')));
}

std::string installed_locale_folder(std::string_view executable) {
  if (executable.empty()) return {};
  const std::filesystem::path program(executable);
  return (program.parent_path().parent_path() / "share" / "locale").string();
}

void start_localization() noexcept {
  // The character set decides how translations are converted for the
  // terminal; LC_NUMERIC and the rest stay "C", so figures in reports
  // and every byte rule keep their fixed form.
  std::setlocale(LC_CTYPE, "");
  // Out of memory this early, the messages stay English: the run itself
  // reports the shortage where it meets it.
  try {
    if (std::setlocale(LC_MESSAGES, "") == nullptr) choose_language_without_locale();
    const std::string folder = installed_locale_folder(executable_path());
    if (!folder.empty()) ::bindtextdomain(MESSAGE_DOMAIN, folder.c_str());
  } catch (const std::bad_alloc&) {
    return;
  }
}

}  // namespace keyswap
