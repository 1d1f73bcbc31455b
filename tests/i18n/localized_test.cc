// Formats filled with text, as translations reorder them.
#include "i18n/localized.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace keyswap {
namespace {

TEST(FillFormat, TakesArgumentsInTurnOrByPosition) {
  struct Case {
    const char* format;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"cannot %s %s", "cannot open 'x'"},
      {"%2$s lässt sich nicht %1$s", "'x' lässt sich nicht open"},
      {"%1$s and %1$s", "open and open"},
      {"100%% of %s", "100% of open"},
      {"%s %s %s", "open 'x' "},       // a directive with no argument is left out
      {"%d stays, %", "%d stays, %"},  // what is no directive stays as it is
      {"%0$s, %9$s.", "%0$s, ."},      // no position 0; position 9 has no argument
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fill_format(c.format, {"open", "'x'"}), c.expected) << c.format;
  }
}

TEST(Localized, WithoutATranslationGivesTheEnglishBack) {
  EXPECT_STREQ(localized("no such message, surely"), "no such message, surely");
  const std::string text = "a view of a longer text";
  EXPECT_EQ(localized(std::string_view(text).substr(0, 6)), "a view");
  EXPECT_STREQ(localized_in("action", "open"), "open");
  EXPECT_STREQ(localized_count("%s file", "%s files", 1), "%s file");
  EXPECT_STREQ(localized_count("%s file", "%s files", 2), "%s files");
}

}  // namespace
}  // namespace keyswap
