#include "catalogue/catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/catalogue_bytes.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace keyswap {
namespace {

using testing::bytes;
using testing::catalogue_bytes;

std::string word(unsigned value) {
  return bytes({static_cast<int>(value & 0xFF), static_cast<int>(value >> 8)});
}

// A catalogue file from its group blocks, laid out by hand so that blocks
// can break the rules the compiler keeps.
std::string catalogue_of_blocks(const std::vector<std::string>& blocks) {
  std::string out =
      word(CATALOGUE_MAGIC) + word(1) + word(1) + word(static_cast<unsigned>(blocks.size()));
  for (const std::string& block : blocks) out += word(static_cast<unsigned>(block.size()));
  for (const std::string& block : blocks) out += block;
  return out;
}

int parse(const std::string& file, MessageCatalogue& catalogue) {
  std::FILE* stream = testing::stream_of(file);
  int result = parse_catalogue(stream, catalogue);
  std::fclose(stream);
  return result;
}

const std::string VALID =
    catalogue_bytes({{0x0200, "banner"}, {0x0300, "no input"}, {0x0305, "unsupported"}});

TEST(ParseCatalogue, GivesEachDamagedFileItsCodeAndLeavesTheCatalogueEmpty) {
  const std::string header = bytes({0x9C, 0xAD, 0x01, 0x00, 0x01, 0x00});
  struct Case {
    const char* what;
    std::string file;
    int result;
  };
  const std::vector<Case> cases = {
      {"empty file", "", CATALOGUE_SHORT_READ},
      {"three bytes", bytes({0x9C, 0xAD, 0x01}), CATALOGUE_SHORT_READ},
      {"magic in the other byte order", bytes({0xAD, 0x9C, 0x01, 0x00}) + VALID.substr(4),
       CATALOGUE_BAD_MAGIC},
      {"first format word 2", bytes({0x9C, 0xAD, 0x02, 0x00}) + VALID.substr(4),
       CATALOGUE_BAD_MAGIC},
      {"ends inside the second format word", bytes({0x9C, 0xAD, 0x01, 0x00, 0x01}),
       CATALOGUE_SHORT_READ},
      {"second format word 2", bytes({0x9C, 0xAD, 0x01, 0x00, 0x02, 0x00}) + VALID.substr(6),
       CATALOGUE_BAD_HEADER},
      {"ends inside the group count", header + bytes({0x04}), CATALOGUE_SHORT_READ},
      {"group count 0", header + word(0) + VALID.substr(8), CATALOGUE_NO_GROUPS},
      {"ends inside the group size table", VALID.substr(0, 8 + 2 * 2 + 1), CATALOGUE_SHORT_READ},
      {"last block one byte short", VALID.substr(0, VALID.size() - 1), CATALOGUE_SHORT_READ},
      {"valid", VALID, CATALOGUE_OK},
      {"bytes after the last block", VALID + "trailing bytes", CATALOGUE_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageCatalogue catalogue;
    ASSERT_EQ(parse(VALID, catalogue), CATALOGUE_OK);  // something a failure must clear
    EXPECT_EQ(parse(c.file, catalogue), c.result);
    if (c.result == CATALOGUE_OK) {
      EXPECT_EQ(catalogue_text(catalogue, MSG_UNSUPPORTED), "unsupported");
    } else {
      EXPECT_EQ(catalogue.group_count, 0);
      EXPECT_TRUE(catalogue.group_blocks.empty());
      EXPECT_TRUE(catalogue.group_sizes.empty());
      EXPECT_EQ(catalogue_text(catalogue, MSG_BANNER), "");
    }
  }
}

TEST(ParseCatalogue, AbsentGroupsTakeNoBytesOfTheFile) {
  // Groups 0, 1 and 3 are absent; group 2's block follows the size table
  // directly and group 4's follows group 2's.
  MessageCatalogue catalogue;
  std::string group2 = word(2) + "two" + bytes({0});
  std::string group4 = word(2) + "four" + bytes({0});
  std::string file = word(CATALOGUE_MAGIC) + word(1) + word(1) + word(6) + word(0) + word(0) +
                     word(static_cast<unsigned>(group2.size())) + word(0) +
                     word(static_cast<unsigned>(group4.size())) + word(0) + group2 + group4;
  ASSERT_EQ(parse(file, catalogue), CATALOGUE_OK);
  EXPECT_EQ(catalogue.group_count, 6);
  EXPECT_EQ(catalogue.group_blocks[0], nullptr);
  EXPECT_EQ(catalogue.group_blocks[3], nullptr);
  EXPECT_EQ(catalogue.group_blocks[5], nullptr);
  EXPECT_EQ(catalogue_text(catalogue, 0x0200), "two");
  EXPECT_EQ(catalogue_text(catalogue, 0x0400), "four");
}

TEST(ParseCatalogue, LoadsTheLargestGroupsAndGroupCounts) {
  // A block of 0xFFFF bytes whose only text ends in its very last byte.
  std::string big = word(0xFFFB) + std::string(0xFFFB - 2, 'x') + "end" + bytes({0});
  ASSERT_EQ(big.size(), 0xFFFFu);
  MessageCatalogue catalogue;
  ASSERT_EQ(parse(catalogue_of_blocks({"", big}), catalogue), CATALOGUE_OK);
  EXPECT_EQ(catalogue_text(catalogue, 0x0100), "end");

  // 65535 groups, all absent but group 255.
  std::vector<std::string> blocks(0xFFFF);
  blocks[255] = word(2) + "last" + bytes({0});
  ASSERT_EQ(parse(catalogue_of_blocks(blocks), catalogue), CATALOGUE_OK);
  EXPECT_EQ(catalogue.group_count, 0xFFFF);
  EXPECT_EQ(catalogue_text(catalogue, 0xFF00), "last");
}

TEST(CatalogueText, ReadsTheOffsetAtTwiceTheIndexAndHandsTheTextOutInPlace) {
  // Entry 5 (bytes 10 and 11) points at the first text; entries 0 to 4 at
  // the second, so reading any other entry gives a different text.
  std::string group3 = word(17) + word(17) + word(17) + word(17) + word(17) + word(12) + "five" +
                       bytes({0}) + "rest" + bytes({0});
  MessageCatalogue catalogue;
  ASSERT_EQ(parse(catalogue_of_blocks({"", "", "", group3}), catalogue), CATALOGUE_OK);
  std::string_view text = catalogue_text(catalogue, MSG_UNSUPPORTED);
  EXPECT_EQ(text, "five");
  EXPECT_EQ(static_cast<const void*>(text.data()), catalogue.group_blocks[3].get() + 12);
  EXPECT_EQ(catalogue_text(catalogue, MSG_NO_INPUT), "rest");
  EXPECT_EQ(catalogue_text(catalogue, MSG_BAD_ARGS), "rest");
}

TEST(CatalogueText, GivesAnEmptyTextWhereverTheIdLeadsOutsideTheBlocks) {
  // Every block is its own heap allocation of exactly its size, so the
  // sanitizer build reports any byte read past one.
  std::vector<std::string> blocks = {
      "",              // group 0 absent
      word(3) + "A",   // entry 0 points at the block's end; entry 1 half there
      word(2) + "AB",  // a text without its NUL
      word(4) + word(0xFF) + "A" + bytes({0}),  // entry 1 beyond the block; entry 2 is "A\0" = 65
  };
  MessageCatalogue catalogue;
  ASSERT_EQ(parse(catalogue_of_blocks(blocks), catalogue), CATALOGUE_OK);
  EXPECT_EQ(catalogue_text(catalogue, 0x0300), "A");  // a NUL in the block's last byte is fine
  for (MessageId id : {0x0000, 0x00FF, 0x0100, 0x0101, 0x01FF, 0x0200, 0x0301, 0x0302, 0x0303,
                       0x03FF, 0x0400, 0xFF00, 0xFFFF}) {
    EXPECT_EQ(catalogue_text(catalogue, id), "") << std::hex << id;
  }
  MessageCatalogue empty;
  EXPECT_EQ(catalogue_text(empty, MSG_BANNER), "");
}

TEST(CatalogueCandidates, WalksSemicolonEntriesThenColonEntries) {
  const std::string e65(65, 'e');
  const std::string f66(66, 'f');
  const std::string g100(100, 'g');
  struct Case {
    const char* path;  // null: PATH unset
    std::vector<std::string> candidates;
  };
  const std::vector<Case> cases = {
      {nullptr, {"Keyswap.ri"}},
      {"", {"Keyswap.ri"}},
      {"C:\\TOOLS;D:\\BIN\\",
       {"Keyswap.ri", "C:\\TOOLS\\Keyswap.ri", "D:\\BIN\\Keyswap.ri", "C/Keyswap.ri",
        "\\TOOLS;D/Keyswap.ri", "\\BIN\\/Keyswap.ri"}},
      {"C:", {"Keyswap.ri", "C:\\Keyswap.ri", "C/Keyswap.ri"}},
      {";;D:\\BIN;", {"Keyswap.ri", "D:\\BIN\\Keyswap.ri", ";;D/Keyswap.ri", "\\BIN;/Keyswap.ri"}},
      // Only a backslash counts as an ending separator; blanks are kept.
      {"D:/; x ",
       {"Keyswap.ri", "D:/\\Keyswap.ri", " x \\Keyswap.ri", "D/Keyswap.ri", "/; x /Keyswap.ri"}},
      {"/usr/bin::/opt/k/:",
       {"Keyswap.ri", "/usr/bin::/opt/k/:\\Keyswap.ri", "/usr/bin/Keyswap.ri",
        "/opt/k//Keyswap.ri"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path == nullptr ? "(unset)" : c.path);
    EXPECT_EQ(catalogue_candidates("Keyswap.ri", c.path), c.candidates);
  }
  // 65 characters are tried, 66 skipped whole (the `:` walk takes any length).
  std::string path = e65 + ";" + f66 + ";x;" + f66;
  EXPECT_EQ(catalogue_candidates("Keyswap.ri", path.c_str()),
            (std::vector<std::string>{"Keyswap.ri", e65 + "\\Keyswap.ri", "x\\Keyswap.ri",
                                      path + "/Keyswap.ri"}));
  path = g100 + ":x";
  EXPECT_EQ(catalogue_candidates("Keyswap.ri", path.c_str()),
            (std::vector<std::string>{"Keyswap.ri", g100 + "/Keyswap.ri", "x/Keyswap.ri"}));
}

TEST(CatalogueLanguage, LanguageListThenFirstNonEmptyLocaleVariableCutToItsLanguage) {
  struct Case {
    const char* language_list;  // LANGUAGE
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::string language;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
      {"", "", "", "de_DE.UTF-8", "de"},                 // empty counts as unset
      {nullptr, nullptr, "fr_CH", "de_DE.UTF-8", "fr"},  // LC_MESSAGES before LANG
      {nullptr, "pt.UTF-8", "fr_CH", "de_DE", "pt"},     // LC_ALL before both
      {nullptr, "sr@latin", nullptr, nullptr, "sr"},
      {nullptr, "de", nullptr, nullptr, "de"},
      {nullptr, "C", nullptr, "de_DE.UTF-8", ""},  // C names no language, and hides LANG
      {nullptr, "POSIX", nullptr, nullptr, ""},
      {nullptr, "C.UTF-8", nullptr, nullptr, ""},
      {nullptr, nullptr, nullptr, ".UTF-8", ""},
      {nullptr, nullptr, nullptr, "../../etc_x", ""},  // a value that would leave the folder
      {nullptr, nullptr, nullptr, "de/x", ""},
      // LANGUAGE comes first, its first entry, wherever a locale is set that
      // is not C.
      {"de_AT:fr", "pt_BR.UTF-8", "sv", "en_GB.UTF-8", "de"},
      {"fr", nullptr, nullptr, "en_US.UTF-8", "fr"},
      {":fr:de", nullptr, "en_US", nullptr, "fr"},  // an empty entry names nothing
      {"::", nullptr, nullptr, "en_US.UTF-8", "en"},
      {"de/x:fr", nullptr, nullptr, "en_US.UTF-8", ""},
      // In the C locale, set or left unset, LANGUAGE counts for nothing.
      {"de", nullptr, nullptr, nullptr, ""},
      {"de", "C", nullptr, "fr_FR", ""},
      {"de", nullptr, "POSIX", nullptr, ""},
      {"de", nullptr, nullptr, "C.UTF-8", ""},
  };
  auto shown = [](const char* value) { return std::string(value ? value : "-"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.language_list) + " " + shown(c.lc_all) + " " + shown(c.lc_messages) + " " +
                 shown(c.lang));
    EXPECT_EQ(catalogue_language(c.language_list, c.lc_all, c.lc_messages, c.lang), c.language);
  }
}

TEST(InstalledCatalogueCandidates, LanguageThenDefaultThenBesideTheProgram) {
  EXPECT_EQ(
      installed_catalogue_candidates("Keyswap.ri", "/opt/ks/bin/keyswap", "de"),
      (std::vector<std::string>{"/opt/ks/share/keyswap/de/Keyswap.ri",
                                "/opt/ks/share/keyswap/Keyswap.ri", "/opt/ks/bin/Keyswap.ri"}));
  EXPECT_EQ(installed_catalogue_candidates("Keyswap.ri", "/usr/bin/keyswap", ""),
            (std::vector<std::string>{"/usr/share/keyswap/Keyswap.ri", "/usr/bin/Keyswap.ri"}));
  // A program in the root folder has the root as its prefix.
  EXPECT_EQ(installed_catalogue_candidates("Keyswap.ri", "/keyswap", ""),
            (std::vector<std::string>{"/share/keyswap/Keyswap.ri", "/Keyswap.ri"}));
  // Without the program's path there is no install to look in.
  EXPECT_TRUE(installed_catalogue_candidates("Keyswap.ri", "", "de").empty());
}

// Runs a load inside a temporary directory with PATH set as asked, and puts
// the working directory and PATH back afterwards.
struct LoadCatalogue : ::testing::Test {
  testing::TempDir dir;
  std::filesystem::path old_cwd = std::filesystem::current_path();
  std::optional<std::string> old_path;

  LoadCatalogue() {
    if (const char* path = std::getenv("PATH")) old_path = path;
    std::filesystem::current_path(dir.root);
  }
  ~LoadCatalogue() override {
    std::filesystem::current_path(old_cwd);
    if (old_path) {
      ::setenv("PATH", old_path->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

  // `name` relative to the temporary directory; parent directories made.
  void file(const std::string& name, const std::string& content) const {
    std::filesystem::path full = dir.path(name);
    std::filesystem::create_directories(full.parent_path());
    testing::write_file(full.string(), content);
  }

  static std::string catalogue_saying(const std::string& banner) {
    return catalogue_bytes({{MSG_BANNER, banner}});
  }

  // Loads with PATH set to `path` (null: unset) and checks that no stream
  // is left open.
  static int load_with_path(const char* path) {
    if (path == nullptr) {
      ::unsetenv("PATH");
    } else {
      ::setenv("PATH", path, 1);
    }
    std::size_t open_before = open_descriptors();
    int result = load_catalogue("Keyswap.ri");
    EXPECT_EQ(open_descriptors(), open_before);
    return result;
  }

  static std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++count;
    return count;
  }
};

const std::string DAMAGED = bytes({0x9C, 0xAD, 0x02, 0x00});

TEST_F(LoadCatalogue, ThePlainNameComesFirst) {
  file("Keyswap.ri", catalogue_saying("here"));
  file("elsewhere/Keyswap.ri", catalogue_saying("elsewhere"));
  file("elsewhere\\Keyswap.ri", catalogue_saying("elsewhere"));
  EXPECT_EQ(load_with_path(nullptr), CATALOGUE_OK);
  EXPECT_EQ(message_text(MSG_BANNER), "here");
  EXPECT_EQ(load_with_path("elsewhere"), CATALOGUE_OK);
  EXPECT_EQ(message_text(MSG_BANNER), "here");
}

TEST_F(LoadCatalogue, ADirectoryOfTheNameIsPassedOver) {
  std::filesystem::create_directories(dir.path("Keyswap.ri"));
  file("elsewhere/Keyswap.ri", catalogue_saying("elsewhere"));
  EXPECT_EQ(load_with_path("elsewhere"), CATALOGUE_OK);
  EXPECT_EQ(message_text(MSG_BANNER), "elsewhere");
}

TEST_F(LoadCatalogue, NothingToOpenIsNotFound) {
  for (const char* path :
       {static_cast<const char*>(nullptr), "", ";", ":", "nowhere;also\\", "nowhere:also/"}) {
    SCOPED_TRACE(path == nullptr ? "(unset)" : path);
    EXPECT_EQ(load_with_path(path), CATALOGUE_NOT_FOUND);
    EXPECT_EQ(message_text(MSG_BANNER), "");
  }
}

TEST_F(LoadCatalogue, TheFirstCandidateThatOpensDecides) {
  // A relative `;` entry "a" names the file "a\Keyswap.ri" on this host,
  // so both walks can be shown with files in the working directory.
  const std::string e65(65, 'e');
  const std::string f66(66, 'f');
  file("semi\\Keyswap.ri", catalogue_saying("semicolon walk"));
  file("semi/Keyswap.ri", catalogue_saying("colon walk"));
  file("colon/Keyswap.ri", catalogue_saying("colon only"));
  file("bad\\Keyswap.ri", DAMAGED);
  file("bad/Keyswap.ri", DAMAGED);
  file(e65 + "\\Keyswap.ri", DAMAGED);
  file(f66 + "\\Keyswap.ri", DAMAGED);
  struct Case {
    std::string path;
    int result;
    const char* banner;
  };
  const std::vector<Case> cases = {
      {"semi", CATALOGUE_OK, "semicolon walk"},
      {";;missing;semi;", CATALOGUE_OK, "semicolon walk"},
      {"colon", CATALOGUE_OK, "colon only"},
      {"missing:colon", CATALOGUE_OK, "colon only"},
      {"colon;semi", CATALOGUE_OK, "semicolon walk"},  // every `;` entry before any `:` entry
      {f66 + ";semi", CATALOGUE_OK, "semicolon walk"},
      {e65 + ";semi", CATALOGUE_BAD_MAGIC, ""},
      {"bad;semi", CATALOGUE_BAD_MAGIC, ""},
      {"missing:bad:semi", CATALOGUE_BAD_MAGIC, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(load_with_path(c.path.c_str()), c.result);
    EXPECT_EQ(message_text(MSG_BANNER), c.banner);
  }
}

TEST_F(LoadCatalogue, TheInstallComesOnlyAfterEverythingElse) {
  // This test program has no share/keyswap above it and no catalogue beside
  // it, so the install adds places that open nothing and every result of the
  // search before it stands; the places it adds are the executable's own.
  ::unsetenv("PATH");
  std::vector<std::string> places = catalogue_search_places("Keyswap.ri");
  std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(places.front(), "Keyswap.ri");
  EXPECT_EQ(places.back(), (program.parent_path() / "Keyswap.ri").string());
  EXPECT_EQ(load_with_path(nullptr), CATALOGUE_NOT_FOUND);
  EXPECT_EQ(opened_catalogue_file(), "");
  file("Keyswap.ri", DAMAGED);
  EXPECT_EQ(load_with_path(nullptr), CATALOGUE_BAD_MAGIC);
  EXPECT_EQ(opened_catalogue_file(), "Keyswap.ri");
  EXPECT_EQ(loaded_catalogue_file(), "");
  file("Keyswap.ri", catalogue_saying("here"));
  EXPECT_EQ(load_with_path(nullptr), CATALOGUE_OK);
  EXPECT_EQ(loaded_catalogue_file(), "Keyswap.ri");
}

TEST_F(LoadCatalogue, ADamagedFileByThePlainNameEndsTheSearch) {
  file("Keyswap.ri", VALID.substr(0, VALID.size() - 1));
  file("good/Keyswap.ri", VALID);
  EXPECT_EQ(load_with_path("good"), CATALOGUE_SHORT_READ);
  EXPECT_EQ(message_text(MSG_BANNER), "");
}

}  // namespace
}  // namespace keyswap
