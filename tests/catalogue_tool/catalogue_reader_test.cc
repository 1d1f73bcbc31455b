/*
 * Checks that reading a catalogue back loses nothing. Message texts are compiled to bytes, parsed
 * into a MessageCatalogue, decoded to texts again and recompiled, and the bytes must match at the
 * end. The reverse trip starts from source text, and a hand-built file covers block layouts with
 * shared or misplaced offsets.
 */
#include "catalogue_tool/catalogue_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "catalogue_tool/catalogue_writer.h"
#include "catalogue_tool/message_source.h"
#include "support/catalogue_bytes.h"
#include "support/files.h"

namespace keyswap {
namespace {

MessageCatalogue parsed(const std::string& file) {
  MessageCatalogue catalogue;
  std::FILE* stream = testing::stream_of(file);
  // EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning void;
  // after a failure the stream is still closed.
  EXPECT_EQ(parse_catalogue(stream, catalogue), CATALOGUE_OK);
  std::fclose(stream);
  return catalogue;
}

// Texts over a few groups and indexes, some empty, bytes of every kind.
MessageTexts random_texts(std::mt19937& random) {
  MessageTexts texts;
  int count = static_cast<int>(random() % 12);
  for (int i = 0; i < count; ++i) {
    auto group = static_cast<unsigned>(random() % 6);
    auto index = static_cast<unsigned>(random() % 9);
    std::string text(random() % 3 == 0 ? 0 : random() % 20, ' ');
    // Gives 1 to 255, never 0, since a NUL would end the text early when it is read back.
    for (char& c : text) c = static_cast<char>(1 + random() % 255);
    // Group 3 and index 5 give 0x0305. A repeated id overwrites the earlier text, so the result
    // may hold fewer than count messages.
    texts[static_cast<MessageId>((group << 8) | index)] = text;
  }
  return texts;
}

TEST(CatalogueMessages, DecodingAndCompilingAgainGivesTheSameBytes) {
  // The fixed seed makes a failing case come up again on every run.
  std::mt19937 random(2024);
  std::vector<MessageTexts> cases = {
      {},
      {{0x0200, "banner"}, {0x0300, "a"}, {0x0305, "f"}},
      {{0x0103, ""}, {0x0200, ""}},
      {{0x00FF, "top index"}, {0xFF00, "top group"}},
  };
  for (int i = 0; i < 200; ++i) cases.push_back(random_texts(random));
  for (const MessageTexts& texts : cases) {
    SCOPED_TRACE(::testing::PrintToString(texts));
    const std::string file = testing::catalogue_bytes(texts);
    // The extra bytes lie after the last block, so neither the image nor the decoded texts may
    // contain them.
    MessageCatalogue catalogue = parsed(file + "trailing");
    EXPECT_EQ(catalogue_image(catalogue), file);
    MessageTexts decoded = catalogue_messages(catalogue);
    EXPECT_EQ(compile_catalogue(decoded).bytes, file);
    // Through the source form as well, as the tool's decode and compile do.
    EXPECT_EQ(compile_catalogue(parse_message_source(format_message_source(decoded)).texts).bytes,
              file);
  }
}

TEST(CatalogueMessages, CompilingAndDecodingGivesTheSourceBack) {
  // Must already be in the form the formatter writes, as it is compared byte for byte. Ids 0x0301,
  // 0x0303 and 0x0304 are left out and must not come back as empty messages, while 0x0A07, listed
  // without text, must. The literal is split before the e, which would otherwise be read as part
  // of the hex escape.
  const std::string source =
      "0x0200 keyswap 1.0 - keyword translator\n"
      "0x0300 Cannot open the input file.\n"
      "0x0302 \\sthird\\nof \\\\ group 3\\s\n"
      "0x0305 Gr\xC3\xBC\xC3\x9F"
      "e \\xFF\n"
      "0x0A07\n";
  SourceParse read = parse_message_source(source);
  ASSERT_EQ(read.error, "");
  MessageCatalogue catalogue = parsed(compile_catalogue(read.texts).bytes);
  EXPECT_EQ(format_message_source(catalogue_messages(catalogue)), source);
}

TEST(CatalogueMessages, ReadsTablesOfCataloguesMadeElsewhere) {
  // Group 0: entries 0 and 2 share one text laid out before entry 1's; the
  // table ends where the lowest offset points. Group 1: its only entry
  // points into the table. Group 2: a block too small for any entry.
  std::string group0 = testing::bytes({11, 0, 6, 0, 11, 0}) + "one" + '\0' + '\0' + "shared" + '\0';
  std::string group1 = testing::bytes({0, 0});
  std::string group2 = testing::bytes({0});
  std::string file = testing::bytes({0x9C, 0xAD, 1, 0, 1, 0, 3, 0});
  for (const std::string* block : {&group0, &group1, &group2}) {
    file += static_cast<char>(block->size());
    // The high byte of each size is zero because the blocks hold only 18, 2 and 1 bytes.
    file += '\0';
  }
  file += group0 + group1 + group2;
  MessageCatalogue catalogue = parsed(file);
  EXPECT_EQ(offset_table_entries(catalogue, 0), 3u);
  EXPECT_EQ(offset_table_entries(catalogue, 1), 1u);
  EXPECT_EQ(offset_table_entries(catalogue, 2), 0u);
  // The file has groups 0 to 2, so this asks for one past the end.
  EXPECT_EQ(offset_table_entries(catalogue, 3), 0u);
  EXPECT_EQ(catalogue_messages(catalogue),
            (MessageTexts{{0x0000, "shared"}, {0x0001, "one"}, {0x0002, "shared"}, {0x0100, ""}}));
  EXPECT_EQ(catalogue_image(catalogue), file);
}

}  // namespace
}  // namespace keyswap
