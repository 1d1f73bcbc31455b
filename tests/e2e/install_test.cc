// The command started the ways an installed tool is: by its full path from
// an unrelated folder, through a symbolic link on PATH, with an empty
// environment, and in a German locale. The build is installed once, with
// cmake --install, into a temporary prefix.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/catalogue_bytes.h"
#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace keyswap::testing {
namespace {

namespace fs = std::filesystem;

const std::string USAGE = "\nKEYSWAP <in file> <out file> <from dict> <to dict>";
const std::string LOAD_FAILURE = "\nError Loading Resource Image. ZOPRAX.RI";

// Runs `program` with exactly the environment `variables` ("NAME=value"),
// as env -i does, in `directory`.
CommandResult run_clean(const std::string& directory, const std::vector<std::string>& variables,
                        const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words = {"-i"};
  words.insert(words.end(), variables.begin(), variables.end());
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  return run_command("/usr/bin/env", words, {directory, {}});
}

// The first line the catalogue of `source` gives the banner, as compiled by
// the build: the English or the German one.
std::string banner_of(const std::string& catalogue) {
  CommandResult decoded = run_command(KEYSWAP_CATALOGUE_TOOL, {"decode", catalogue});
  std::size_t start = decoded.out.find("0x0200 ");
  EXPECT_NE(start, std::string::npos) << decoded.out;
  start += 7;
  return decoded.out.substr(start, decoded.out.find('\n', start) - start);
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_dir = std::make_unique<TempDir>();
    CommandResult installed = run_command(
        CMAKE_COMMAND, {"--install", KEYSWAP_BUILD_DIR, "--prefix", prefix_dir->path("usr")});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  }
  static void TearDownTestSuite() { prefix_dir.reset(); }

  static std::string prefix() { return prefix_dir->path("usr"); }
  static std::string keyswap() { return prefix() + "/bin/keyswap"; }

  // An unrelated folder holding copies of the bundled examples.
  TempDir work;
  void SetUp() override {
    for (const char* name : {"english.dic", "german.dic", "letter.txt", "macros.wsf"}) {
      write_file(work.path(name), read_file(std::string(KEYSWAP_EXAMPLES_DIR) + "/" + name));
    }
  }

  static std::unique_ptr<TempDir> prefix_dir;
};

std::unique_ptr<TempDir> Installed::prefix_dir;

TEST_F(Installed, LaysOutProgramsDataAndDocumentation) {
  std::map<std::string, std::string> files = snapshot_dir(prefix());
  std::vector<std::string> bin;
  for (const auto& [name, bytes] : files) {
    if (name.rfind("bin/", 0) == 0) bin.push_back(name);
  }
  // bin/ holds programs only; the catalogues live under share/keyswap.
  for (const std::string& name : bin) {
    EXPECT_TRUE((fs::status(prefix() + "/" + name).permissions() & fs::perms::owner_exec) !=
                fs::perms::none)
        << name;
  }
  EXPECT_EQ(files.count("bin/Keyswap.ri"), 0u);
  EXPECT_EQ(files.at("share/keyswap/Keyswap.ri"),
            read_file(std::string(KEYSWAP_DATA_DIR) + "/Keyswap.ri"));
  EXPECT_EQ(files.at("share/keyswap/de/Keyswap.ri"),
            read_file(std::string(KEYSWAP_DATA_DIR) + "/de/Keyswap.ri"));
  for (const char* name :
       {"share/man/man1/keyswap.1.gz", "share/man/man1/keyswap-catalogue.1.gz",
        "share/doc/keyswap/copyright", "share/doc/keyswap/changelog.gz",
        "share/doc/keyswap/examples/try-keyswap", "share/doc/keyswap/examples/macros.wsf",
        "share/bash-completion/completions/keyswap-batch", "share/zsh/vendor-completions/_keyswap",
        "share/fish/vendor_completions.d/keyswap-dict.fish"}) {
    EXPECT_EQ(files.count(name), 1u) << name;
  }
  // examples/run needs a source tree; it stays there.
  EXPECT_EQ(files.count("share/doc/keyswap/examples/run"), 0u);
}

TEST_F(Installed, TranslatesWithAnEmptyEnvironmentFromAnUnrelatedFolder) {
  CommandResult result =
      run_clean(work.root, {}, keyswap(), {"-letter.txt", "out.txt", "english.dic", "german.dic"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, banner_of(prefix() + "/share/keyswap/Keyswap.ri"));
  EXPECT_EQ(result.err, "");
  std::string translated = read_file(work.path("out.txt"));
  EXPECT_NE(translated.find("{kopieren A1..B5}{setze C1,3}"), std::string::npos) << translated;

  // The build tree's command, by its full path, writes the same bytes.
  TempDir again;
  for (const char* name : {"english.dic", "german.dic", "letter.txt"}) {
    write_file(again.path(name), read_file(work.path(name)));
  }
  CommandResult built = run_clean(again.root, {}, KEYSWAP_BINARY,
                                  {"-letter.txt", "out.txt", "english.dic", "german.dic"});
  EXPECT_EQ(built.out, result.out);
  EXPECT_EQ(read_file(again.path("out.txt")), translated);
}

TEST_F(Installed, ChoosesTheCatalogueOfTheLocale) {
  const std::string english = banner_of(prefix() + "/share/keyswap/Keyswap.ri");
  const std::string german = banner_of(prefix() + "/share/keyswap/de/Keyswap.ri");
  ASSERT_NE(english, german);
  struct Case {
    std::vector<std::string> variables;
    std::string banner;
  };
  const std::vector<Case> cases = {
      {{"LANG=de_DE.UTF-8"}, german},
      {{"LC_MESSAGES=de_AT", "LANG=en_GB.UTF-8"}, german},
      {{"LC_ALL=", "LC_MESSAGES=de"}, german},
      {{"LC_ALL=C", "LANG=de_DE.UTF-8"}, english},
      {{"LANG=fr_FR.UTF-8"}, english},  // no French catalogue: the default
      {{"LANG=POSIX"}, english},
      // LANGUAGE before the locale, unless the locale is C.
      {{"LANGUAGE=de:fr", "LANG=en_GB.UTF-8"}, german},
      {{"LANGUAGE=en", "LC_ALL=de_DE.UTF-8"}, english},
      {{"LANGUAGE=de", "LC_ALL=C", "LANG=en_GB.UTF-8"}, english},
      {{"LANGUAGE=de"}, english},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.variables));
    CommandResult result = run_clean(work.root, c.variables, keyswap(), {});
    EXPECT_EQ(result.out, c.banner + USAGE);
    EXPECT_EQ(result.status, 0);
  }
  // The German messages, not only the banner.
  CommandResult missing = run_clean(work.root, {"LANG=de_DE.UTF-8"}, keyswap(),
                                    {"-absent.txt", "out.txt", "english.dic", "german.dic"});
  EXPECT_EQ(missing.out, german + "\nDie Eingabedatei kann nicht geöffnet werden.");
  EXPECT_EQ(missing.status, 1);
  CommandResult help = run_clean(work.root, {"LANG=de_DE.UTF-8"}, keyswap(), {"--help"});
  EXPECT_EQ(help.out.rfind("Aufruf:\n", 0), 0u) << help.out;
  EXPECT_EQ(help.out.back(), '\n');
  EXPECT_EQ(help.status, 0);
}

TEST_F(Installed, FoundThroughASymbolicLinkOnPath) {
  TempDir links;
  fs::create_symlink(keyswap(), links.path("keyswap"));
  // A link to the link: every link is resolved.
  fs::create_directories(links.path("more"));
  fs::create_symlink(links.path("keyswap"), links.path("more/ks"));
  for (const std::string& name : {std::string("keyswap"), std::string("more/ks")}) {
    std::string folder = fs::path(links.path(name)).parent_path().string();
    std::string program = fs::path(name).filename().string();
    CommandResult result = run_clean(work.root, {"PATH=" + folder}, program, {"macros.wsf"});
    EXPECT_EQ(result.status, 0) << name << ": " << result.out << result.err;
    EXPECT_EQ(result.out, banner_of(prefix() + "/share/keyswap/Keyswap.ri")) << name;
    EXPECT_TRUE(file_exists(work.path("macros.lst"))) << name;
    fs::remove(work.path("macros.lst"));
  }
}

TEST_F(Installed, TheCurrentFolderAndPathStillComeFirst) {
  write_file(work.path("Keyswap.ri"), catalogue_bytes({{0x0200, "HERE"}}));
  CommandResult here = run_clean(work.root, {"LANG=de_DE.UTF-8"}, keyswap(), {});
  EXPECT_EQ(here.out, "HERE" + USAGE);
  fs::remove(work.path("Keyswap.ri"));

  TempDir along_path;
  write_file(along_path.path("Keyswap.ri"), catalogue_bytes({{0x0200, "ON-PATH"}}));
  CommandResult on_path =
      run_clean(work.root, {"LANG=de_DE.UTF-8", "PATH=" + along_path.root}, keyswap(), {});
  EXPECT_EQ(on_path.out, "ON-PATH" + USAGE);
}

TEST(ProgramFolder, ACatalogueBesideTheProgramIsTheLastPlace) {
  // A program with its catalogue beside it and no share/keyswap above it,
  // as when both are copied into one folder.
  TempDir loose;
  fs::copy_file(KEYSWAP_BINARY, loose.path("keyswap"));
  write_file(loose.path("Keyswap.ri"), catalogue_bytes({{0x0200, "BESIDE"}}));
  TempDir work;
  CommandResult result = run_clean(work.root, {"LANG=de_DE.UTF-8"}, loose.path("keyswap"), {});
  EXPECT_EQ(result.out, "BESIDE" + USAGE);
  EXPECT_EQ(result.status, 0);

  // Once it is gone, nothing is found, and standard error names the places.
  fs::remove(loose.path("Keyswap.ri"));
  result = run_clean(work.root, {}, loose.path("keyswap"), {});
  EXPECT_EQ(result.out, LOAD_FAILURE);
  EXPECT_EQ(result.status, 1);
  std::string folder = fs::canonical(loose.root).string();
  EXPECT_EQ(result.err, "keyswap: Keyswap.ri: not found; tried Keyswap.ri, " +
                            fs::path(folder).parent_path().string() +
                            "/share/keyswap/Keyswap.ri, " + folder + "/Keyswap.ri\n");
}

TEST(BuildTree, TheBuiltCommandByItsFullPath) {
  TempDir work;
  const std::string english = banner_of(std::string(KEYSWAP_DATA_DIR) + "/Keyswap.ri");
  const std::string german = banner_of(std::string(KEYSWAP_DATA_DIR) + "/de/Keyswap.ri");
  CommandResult plain = run_clean(work.root, {}, KEYSWAP_BINARY, {});
  EXPECT_EQ(plain.out, english + USAGE);
  CommandResult in_german = run_clean(work.root, {"LANG=de_DE.UTF-8"}, KEYSWAP_BINARY, {});
  EXPECT_EQ(in_german.out, german + USAGE);
}

}  // namespace
}  // namespace keyswap::testing
