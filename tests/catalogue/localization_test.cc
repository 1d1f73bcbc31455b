// Where the translations are found and which character set a locale's
// name asks for, when the system lacks that locale.
#include "catalogue/localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyswap {
namespace {

TEST(Localization, TranslationsLieBesideTheCatalogues) {
  EXPECT_EQ(installed_locale_folder("/opt/ks/bin/keyswap"), "/opt/ks/share/locale");
  EXPECT_EQ(installed_locale_folder("/usr/bin/keyswap-dict"), "/usr/share/locale");
  EXPECT_EQ(installed_locale_folder(""), "");
}

TEST(Localization, TheCharacterSetALocaleNames) {
  struct Case {
    const char* locale;
    std::string codeset;
  };
  const std::vector<Case> cases = {
      {"de_DE.UTF-8", "UTF-8"},
      {"de_DE.ISO-8859-1@euro", "ISO-8859-1"},
      {"de_DE@euro", ""},
      {"de_DE", ""},
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locale_codeset(c.locale), c.codeset) << (c.locale != nullptr ? c.locale : "null");
  }
}

}  // namespace
}  // namespace keyswap
