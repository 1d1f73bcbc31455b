// The worksheet translation as the run layer carries it out: the files
// opened and checked, the dictionary loaded, the worksheet translated and
// the output committed.
#include "main/translation_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "support/catalogue_bytes.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "worksheet/run_in_child.h"
#include "worksheet/worksheet.h"

namespace keyswap {
namespace {

using testing::bytes;
using testing::write_file;

// The second record's length word has to follow its body: "kopieren" is four bytes longer than
// "copy", so 0x0C here becomes 0x10 in WORKED_OUTPUT, while the records around it stay as they
// are.
const std::string WORKED_INPUT = bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x04,                    //
                                        0x0F, 0x00, 0x0C, 0x00, 0xFF, 0x01, 0x00, 0x02, 0x00,  //
                                        0x7B, 0x63, 0x6F, 0x70, 0x79, 0x7D, 0x00,              //
                                        0x01, 0x00, 0x00, 0x00});
const std::string WORKED_OUTPUT =
    bytes({0x00, 0x00, 0x02, 0x00, 0x04, 0x04,                                //
           0x0F, 0x00, 0x10, 0x00, 0xFF, 0x01, 0x00, 0x02, 0x00,              //
           0x7B, 0x6B, 0x6F, 0x70, 0x69, 0x65, 0x72, 0x65, 0x6E, 0x7D, 0x00,  //
           0x01, 0x00, 0x00, 0x00});

// The whole run on files in a directory of its own, with the catalogue the
// end-to-end tests use.
struct WorksheetRun {
  testing::TempDir dir;
  std::string path(const std::string& name) const { return dir.path(name); }

  // Runs the worksheet translation of `in_name` in a child; its status is 0 when
  // the translation returned true, 2 when it returned false.
  testing::ChildResult run(const std::string& in_name, const std::string& out_name,
                           const std::string& from_name, const std::string& to_name) const {
    // Written on every run and left in the directory, which is why files() has to drop it again.
    write_file(path("Keyswap.ri"), testing::test_catalogue_bytes());
    return testing::run_in_child([&] {
      // A status of its own keeps a catalogue that failed to load from passing for a refused
      // translation, which ends with 2.
      if (load_catalogue(path("Keyswap.ri").c_str()) != CATALOGUE_OK) std::exit(3);
      FilePtr in = open_file(path(in_name).c_str(), "rb");
      // The kind is read from the open stream, so this has to come before the stream is moved into
      // translate_file; after the move `in` is empty.
      const WorksheetSettings settings = settings_for_kind(detect_worksheet_kind(in.get()));
      bool done =
          translate_file(TranslationKind::worksheet, settings, std::move(in), path(in_name).c_str(),
                         path(out_name).c_str(), path(from_name).c_str(), path(to_name).c_str());
      std::exit(done ? 0 : 2);
    });
  }

  // Every file but the catalogue.
  std::map<std::string, std::string> files() const {
    auto all = testing::snapshot_dir(dir.root);
    // A snapshot taken before run() has no catalogue and one taken after it has; without this the
    // two could never be equal. Erasing a name that is absent does nothing.
    all.erase("Keyswap.ri");
    return all;
  }
};

TEST(TranslateWorksheet, TranslatesTheWorkedExampleByteForByte) {
  WorksheetRun run;
  write_file(run.path("report.wsf"), WORKED_INPUT);
  // The dictionaries end their lines in CR LF. A CR kept as part of the keyword would stop it
  // matching the worksheet's "copy", and one kept in the replacement would show in the output
  // bytes.
  write_file(run.path("english.dic"), "copy\r\n");
  write_file(run.path("german.dic"), "kopieren\r\n");
  testing::ChildResult result = run.run("report.wsf", "out.wsf", "english.dic", "german.dic");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  // Comparing the whole directory, not just out.wsf, also shows that the inputs are unchanged and
  // that no temporary file stays behind.
  EXPECT_EQ(run.files(), (std::map<std::string, std::string>{{"english.dic", "copy\r\n"},
                                                             {"german.dic", "kopieren\r\n"},
                                                             {"out.wsf", WORKED_OUTPUT},
                                                             {"report.wsf", WORKED_INPUT}}));
}

// Nothing that exists is truncated, and a refused run creates nothing.
TEST(TranslateWorksheet, RefusesOutputsItCannotCreateOrThatAreItsInputs) {
  struct Case {
    const char* what;
    std::string out_name, from_name, to_name;
  };
  // The first three cases have a path that cannot be opened or created; the other four name an
  // input as the output, twice through a hard link, where comparing the paths as text would find
  // no match.
  const std::vector<Case> cases = {
      {"output directory missing", "missing/out.wsf", "from.dic", "to.dic"},
      {"from dictionary missing", "out.wsf", "absent.dic", "to.dic"},
      {"to dictionary missing", "out.wsf", "from.dic", "absent.dic"},
      {"output is the worksheet", "in.wsf", "from.dic", "to.dic"},
      {"output is the worksheet by another name", "in-link.wsf", "from.dic", "to.dic"},
      {"output is the from dictionary by another name", "from-link.dic", "from.dic", "to.dic"},
      {"output is the to dictionary", "to.dic", "from.dic", "to.dic"},
  };
  for (const Case& c : cases) {
    // A directory for each case, so that what one case leaves cannot change the next.
    WorksheetRun run;
    write_file(run.path("in.wsf"), WORKED_INPUT);
    write_file(run.path("from.dic"), "copy\n");
    write_file(run.path("to.dic"), "kopieren\n");
    ASSERT_EQ(::link(run.path("in.wsf").c_str(), run.path("in-link.wsf").c_str()), 0);
    ASSERT_EQ(::link(run.path("from.dic").c_str(), run.path("from-link.dic").c_str()), 0);
    // Taken after the links are made, so the later comparison covers the contents under both names
    // of each linked file.
    const auto expected = run.files();

    testing::ChildResult result = run.run("in.wsf", c.out_name, c.from_name, c.to_name);
    EXPECT_EQ(result.status, 2) << c.what;
    EXPECT_EQ(result.out, "\nNO-FILE") << c.what;
    // Fails if an out.wsf was created before the refusal, or if an input was emptied through
    // either of its names.
    EXPECT_EQ(run.files(), expected) << c.what;
  }
}

}  // namespace
}  // namespace keyswap
