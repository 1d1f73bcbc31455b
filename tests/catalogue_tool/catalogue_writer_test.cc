#include "catalogue_tool/catalogue_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/catalogue_bytes.h"

namespace keyswap {
namespace {

TEST(CompileCatalogue, LaysTheTextsOutGroupByGroup) {
  // The support library builds catalogues independently of the tool, to
  // the same layout.
  const std::vector<MessageTexts> cases = {
      {},
      {{0x0000, "only"}},
      {{0x0200, "banner"}, {0x0300, "a"}, {0x0305, "f"}},  // groups 0, 1 absent; gaps in group 3
      {{0x0105, ""}, {0x0300, "x"}},  // an empty last text keeps the table 0..5
      {{0x00FF, "top index"}, {0xFF00, "top group"}, {0xFFFF, std::string(300, 'z')}},
      {{0x0200,
        "Gr\xC3\xBC\xC3\x9F"
        "e \xFF\x01"}},
  };
  for (const MessageTexts& texts : cases) {
    SCOPED_TRACE(::testing::PrintToString(texts));
    CompiledCatalogue compiled = compile_catalogue(texts);
    EXPECT_EQ(compiled.error, "");
    EXPECT_EQ(compiled.bytes, testing::catalogue_bytes(texts));
  }
}

TEST(CompileCatalogue, RefusesTextsTheFormatCannotHold) {
  // A group block holds at most 0xFFFF bytes: a two-byte table, the text
  // and its NUL.
  std::string fits(0xFFFF - 3, 'x');
  EXPECT_EQ(compile_catalogue({{0x0100, fits}}).error, "");
  CompiledCatalogue too_big = compile_catalogue({{0x0100, fits + "x"}});
  EXPECT_EQ(too_big.error, "group 0x01 needs more than 65535 bytes");
  EXPECT_EQ(too_big.bytes, "");
  CompiledCatalogue with_nul = compile_catalogue({{0x0302, std::string("a\0b", 3)}});
  EXPECT_EQ(with_nul.error, "the text of 0x0302 holds a NUL byte");
  EXPECT_EQ(with_nul.bytes, "");
}

}  // namespace
}  // namespace keyswap
