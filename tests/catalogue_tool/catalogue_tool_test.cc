// Runs the built keyswap-catalogue and checks what it writes, prints and
// exits with; and checks the catalogues the build compiles from the
// bundled message sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue_tool/catalogue_tool.h"
#include "catalogue_tool/catalogue_writer.h"
#include "catalogue_tool/message_source.h"
#include "support/catalogue_bytes.h"
#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace keyswap {
namespace {

using testing::CommandResult;

// Both the files a test writes and the tool's working directory come from dir. A test can
// therefore create "messages.msg" through file() and pass that bare name to run(), and an output
// the tool writes under a relative name is found again through path().
struct ToolRun {
  testing::TempDir dir;

  std::string path(const std::string& name) const { return dir.path(name); }
  void file(const std::string& name, const std::string& bytes) const {
    testing::write_file(path(name), bytes);
  }
  CommandResult run(const std::vector<std::string>& args) const {
    testing::CommandOptions options;
    options.directory = dir.root;
    return testing::run_command(KEYSWAP_CATALOGUE_TOOL, args, options);
  }
};

// Holds exactly the eight ids that `check` asks for, so dropping one makes the tests that expect a
// clean check fail. 0x0305 comes first although it is not the lowest id, which lets the compile
// test see that the order of the lines does not reach the catalogue.
const std::string SOURCE =
    "# a complete catalogue\n"
    "0x0305 unsupported\n"
    "0x0200 banner \\xFF\n"
    "0x0300 no input\n"
    "0x0301 no file\n"
    "0x0302 bad args\n"
    "0x0400 usage\n"
    "0x0401 places\n"
    "0x0402 statuses\n";

TEST(CatalogueTool, CompilesDecodesAndChecksACatalogue) {
  ToolRun tool;
  tool.file("messages.msg", SOURCE);
  CommandResult compiled = tool.run({"compile", "messages.msg", "Keyswap.ri"});
  EXPECT_EQ(compiled.status, 0);
  // Joining the two streams lets one comparison show that a successful compile prints nothing on
  // either.
  EXPECT_EQ(compiled.out + compiled.err, "");
  // The expected bytes come from the support library, not from the tool's own writer. The four
  // characters \xFF in the source have become the single byte 0xFF here.
  EXPECT_EQ(testing::read_file(tool.path("Keyswap.ri")),
            testing::catalogue_bytes({{0x0200, "banner \xFF"},
                                      {0x0300, "no input"},
                                      {0x0301, "no file"},
                                      {0x0302, "bad args"},
                                      {0x0305, "unsupported"},
                                      {0x0400, "usage"},
                                      {0x0401, "places"},
                                      {0x0402, "statuses"}}));

  CommandResult decoded = tool.run({"decode", "Keyswap.ri"});
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.err, "");
  // Decoding gives message source again, but not the file that was compiled: the comment is gone,
  // the ids are sorted, and the byte 0xFF is written as an escape because it is not valid UTF-8 by
  // itself.
  EXPECT_EQ(decoded.out,
            "0x0200 banner \\xFF\n0x0300 no input\n0x0301 no file\n0x0302 bad args\n0x0305 "
            "unsupported\n0x0400 usage\n0x0401 places\n0x0402 statuses\n");

  CommandResult checked = tool.run({"check", "Keyswap.ri"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out + checked.err, "");
}

TEST(CatalogueTool, CheckListsTheMessagesACatalogueLacks) {
  // 0x0301 is in the offset table but empty, which keyswap would print as
  // nothing; 0x0302 and 0x0305 lie beyond the table; group 2 is absent.
  ToolRun tool;
  tool.file("Keyswap.ri",
            testing::catalogue_bytes({{0x0100, "x"}, {0x0300, "no input"}, {0x0301, ""}}));
  CommandResult checked = tool.run({"check", "Keyswap.ri"});
  EXPECT_EQ(checked.status, 1);
  // The whole output is compared, so this also pins what is left out: 0x0303 and 0x0304 are absent
  // from the catalogue but not reported, and the extra 0x0100 passes without a remark.
  EXPECT_EQ(checked.out,
            "0x0200 MSG_BANNER missing\n"
            "0x0301 MSG_NO_FILE missing\n"
            "0x0302 MSG_BAD_ARGS missing\n"
            "0x0305 MSG_UNSUPPORTED missing\n"
            "0x0400 MSG_HELP_USAGE missing\n"
            "0x0401 MSG_HELP_CATALOGUE missing\n"
            "0x0402 MSG_HELP_STATUS missing\n");
}

TEST(CatalogueTool, DecodeNotesALayoutItWillNotReproduce) {
  // A fourth, empty group after the last text: the texts decode, the
  // group does not.
  ToolRun tool;
  std::string file = testing::catalogue_bytes({{0x0200, "banner"}});
  // The byte at offset 6 is the low byte of the group count. A catalogue whose one text is 0x0200
  // has entries for groups 0, 1 and 2, two bytes each from offset 8, so the new zero entry goes in
  // at 8 + 2 * 3 = 14, right behind them. Count and table must change together to describe four
  // groups.
  file[6] = 4;
  file.insert(8 + 2 * 3, std::string(2, '\0'));
  tool.file("other.ri", file);
  CommandResult decoded = tool.run({"decode", "other.ri"});
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.out, "0x0200 banner\n");
  // The note goes to standard error and the status stays 0, so standard output still holds nothing
  // but message source.
  EXPECT_NE(decoded.err.find("not laid out as this tool writes catalogues"), std::string::npos)
      << decoded.err;
}

TEST(CatalogueTool, RefusesBadInputWithStatusTwo) {
  ToolRun tool;
  tool.file("good.msg", SOURCE);
  std::filesystem::create_directory(tool.path("sub"));
  // The link's target is relative and resolves beside the link, so link.ri and good.msg are one
  // file under two names. Comparing the two operands as strings would miss that, and writing the
  // output would destroy the source.
  ASSERT_EQ(::symlink("good.msg", tool.path("link.ri").c_str()), 0);
  tool.file("bad.msg", "0x0200 banner\n# fine\n0x0300 \\q\n");
  tool.file("short.ri", testing::test_catalogue_bytes().substr(0, 20));
  tool.file("foreign.ri", testing::bytes({0x9C, 0xAD, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00}));
  struct Case {
    std::vector<std::string> args;
    std::string message;  // part of standard error
  };
  // Each message is searched for anywhere in standard error, so a case may quote just the telling
  // part. On Linux /dev/full can be opened but refuses writes for lack of space, which separates
  // "cannot write" from the "cannot create" of a missing folder.
  const std::vector<Case> cases = {
      {{}, "no command given\nTry 'keyswap-catalogue --help' for more information.\n"},
      {{"decode", "-x"}, "invalid option -- 'x'\nTry 'keyswap-catalogue --help'"},
      {{"translate", "good.msg"}, "unknown command 'translate'"},
      {{"compile", "good.msg"}, "compile takes a SOURCE and an OUTPUT"},
      {{"decode"}, "decode takes one CATALOGUE"},
      {{"check", "a.ri", "b.ri"}, "check takes one CATALOGUE"},
      {{"compile", "missing.msg", "out.ri"}, "cannot read missing.msg"},
      {{"compile", "bad.msg", "out.ri"}, "bad.msg:3: unknown escape \\q"},
      {{"compile", "good.msg", "no/such/dir/out.ri"}, "cannot create no/such/dir/out.ri"},
      {{"compile", "good.msg", "/dev/full"}, "cannot write /dev/full"},
      {{"compile", "good.msg", "good.msg"}, "good.msg is the source good.msg"},
      {{"compile", "good.msg", "link.ri"}, "link.ri is the source good.msg"},
      {{"decode", "missing.ri"}, "cannot open missing.ri"},
      {{"decode", "short.ri"}, "short.ri: ends inside"},
      {{"decode", "sub"}, "keyswap-catalogue: sub: is a directory\n"},
      {{"check", "sub"}, "keyswap-catalogue: sub: is a directory\n"},
      {{"compile", "sub", "out.ri"}, "keyswap-catalogue: sub: is a directory\n"},
      {{"check", "foreign.ri"}, "foreign.ri: not a message catalogue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CommandResult result = tool.run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The short "Try 'keyswap-catalogue --help'" hint may appear; the full help, recognised by
    // "usage:", may not.
    EXPECT_EQ(result.err.find("usage:"), std::string::npos) << "no full help after an error";
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(result.err.rfind("keyswap-catalogue: ", 0), 0u) << result.err;
  }
  // Three cases name out.ri as output, with a source that is missing, malformed or a directory;
  // none of them may leave a file behind. good.msg was itself named as output, directly and
  // through the link, and must be unchanged.
  EXPECT_FALSE(testing::file_exists(tool.path("out.ri")));
  EXPECT_EQ(testing::read_file(tool.path("good.msg")), SOURCE);

  CommandResult help = tool.run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: keyswap-catalogue compile SOURCE OUTPUT\n", 0), 0u) << help.out;
  CommandResult version = tool.run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("keyswap-catalogue ", 0), 0u) << version.out;
}

TEST(CatalogueTool, ReadsOperandsAfterDoubleDash) {
  ToolRun tool;
  tool.file("-messages.msg", SOURCE);
  // Both operands begin with a dash, so without the "--" they would be taken for options.
  CommandResult compiled = tool.run({"compile", "--", "-messages.msg", "-out.ri"});
  EXPECT_EQ(compiled.status, 0) << compiled.err;
  CommandResult checked = tool.run({"check", "--", "-out.ri"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(checked.out + checked.err, "");
  // --help is honoured even after an operand, and before the operand is opened: missing.ri does
  // not exist, yet the status is 0.
  CommandResult help = tool.run({"decode", "missing.ri", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: keyswap-catalogue", 0), 0u) << help.out;
}

// The dispatch the program runs, called in this process: a catalogue
// compiled from a source holds every message `check` asks for.
TEST(RunKeyswapCatalogue, CompilesAndChecksInProcess) {
  ToolRun tool;
  tool.file("good.msg", SOURCE);
  // Builds the argv that main would receive. The program name is inserted before the pointers are
  // taken, because the insertion can move the strings; args is the lambda's own copy, so the
  // pointers hold during the call. The closing null pointer is not counted in argc.
  const auto run = [](std::vector<std::string> args) {
    args.insert(args.begin(), "keyswap-catalogue");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return run_keyswap_catalogue(static_cast<int>(args.size()), argv.data());
  };
  EXPECT_EQ(run({"compile", tool.path("good.msg"), tool.path("out.ri")}), 0);
  EXPECT_EQ(run({"check", tool.path("out.ri")}), 0);
  EXPECT_EQ(run({"check"}), 2);
  EXPECT_EQ(testing::read_file(tool.path("good.msg")), SOURCE);
}

// The bundled sources, as the build compiles them.
TEST(BundledCatalogues, HoldEveryMessageOfTheCommandAsOneLineEach) {
  struct Bundled {
    std::string source;
    std::string built;
  };
  for (const Bundled& bundled :
       {Bundled{KEYSWAP_MESSAGES_DIR "/keyswap.en.msg", KEYSWAP_BUILT_CATALOGUE},
        Bundled{KEYSWAP_MESSAGES_DIR "/keyswap.de.msg", KEYSWAP_BUILT_GERMAN_CATALOGUE}}) {
    SCOPED_TRACE(bundled.source);
    SourceParse parsed = parse_message_source(testing::read_file(bundled.source));
    ASSERT_EQ(parsed.error, "") << "line " << parsed.error_line;
    // Compiling the source afresh must give the very bytes the build produced, so a built
    // catalogue that lags behind its source fails here.
    EXPECT_EQ(testing::read_file(bundled.built), compile_catalogue(parsed.texts).bytes);
    // This list includes 0x0303 and 0x0304, which `check` does not report. The count is asserted
    // before at(), which would throw for an absent id.
    for (MessageId id : {0x0200, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0305}) {
      ASSERT_EQ(parsed.texts.count(id), 1u) << std::hex << id;
      const std::string& text = parsed.texts.at(id);
      EXPECT_FALSE(text.empty()) << std::hex << id;
      EXPECT_EQ(text.find('\n'), std::string::npos) << std::hex << id;
    }
    // The help text's parts run over several lines, none of them wider than
    // a terminal, and end without a line end: --help writes those.
    for (MessageId id : {MSG_HELP_USAGE, MSG_HELP_CATALOGUE, MSG_HELP_STATUS}) {
      ASSERT_EQ(parsed.texts.count(id), 1u) << std::hex << id;
      const std::string& text = parsed.texts.at(id);
      // empty() is tested first because back() must not be called on an empty string.
      EXPECT_FALSE(text.empty() || text.back() == '\n') << std::hex << id;
      std::size_t start = 0;
      // For "ab\ncd" the first pass takes "ab" and sets start to 3; the second finds no line end,
      // takes "cd", and sets start to the size, which ends the loop. With end at npos the length
      // passed to substr is too large, but substr stops at the end of the text.
      for (std::size_t end = text.find('\n'); start < text.size(); end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        std::size_t columns = 0;
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped, so the two bytes C3 BC of a German u umlaut add one column.
        for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << line;
        start = end == std::string::npos ? text.size() : end + 1;
      }
    }
    EXPECT_EQ(parsed.texts.at(MSG_BANNER).rfind("keyswap 1.0 - ", 0), 0u);
    CommandResult checked = testing::run_command(KEYSWAP_CATALOGUE_TOOL, {"check", bundled.built});
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out, "");
  }
}

}  // namespace
}  // namespace keyswap
