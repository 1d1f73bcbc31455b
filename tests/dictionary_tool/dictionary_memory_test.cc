// The memory keyswap-dict holds while it walks a file does not grow with
// how much the replacements expand a text, nor with how long a text file's
// lines are, nor with how long or endless a dictionary is: each walk runs
// in a child under a small address-space limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dictionary_tool/coverage.h"
#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/preview.h"
#include "support/address_sanitizer.h"
#include "support/files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"
#include "worksheet/run_in_child.h"

namespace keyswap {
namespace {

constexpr rlim_t ADDRESS_SPACE = rlim_t{96} << 20;

void load(NumberedDictionary& numbered, const std::string& from, const std::string& to) {
  std::FILE* from_file = testing::stream_of(from);
  std::FILE* to_file = testing::stream_of(to);
  load_numbered_dictionary(numbered, from_file, to_file);
  std::fclose(from_file);
  std::fclose(to_file);
}

// Runs coverage and then preview of `argument` in a child limited to
// ADDRESS_SPACE; the child writes the coverage fault and the preview's last
// line, which is all that is left of a walk that ran out of memory.
testing::ChildResult walk_under_limit(const std::string& argument, const std::string& from,
                                      const std::string& to) {
  return testing::run_in_child([&] {
    const rlimit limit{ADDRESS_SPACE, ADDRESS_SPACE};
    ::setrlimit(RLIMIT_AS, &limit);
    NumberedDictionary numbered;
    load(numbered, from, to);
    Coverage coverage = start_coverage(numbered);
    cover_input(coverage, numbered, argument);
    const FileCoverage& file = coverage.files.back();
    std::printf("%llu %llu %llu %s\n", static_cast<unsigned long long>(file.texts),
                static_cast<unsigned long long>(file.changed),
                static_cast<unsigned long long>(file.replacements), file.fault.c_str());
    InputWalk walk;
    if (!open_input_walk(argument, walk).empty()) std::exit(3);
    std::FILE* shown = std::tmpfile();
    const ShownText as_utf8 = shown_text(CodePage::none, "UTF-8");
    const std::size_t changed = write_preview(
        shown, walk, numbered.search, PreviewView{PreviewStyle::plain, as_utf8, as_utf8, ""});
    const std::string total = preview_total(changed, walk.texts, 1, walk.text_file, Reader{});
    std::fwrite(total.data(), 1, total.size(), shown);
    std::printf("%s\n", walk.fault.c_str());
    // The preview's last line, which counts the changed texts.
    std::string tail(256, '\0');
    const long size = std::ftell(shown);
    std::fseek(shown, size > 256 ? size - 256 : 0, SEEK_SET);
    tail.resize(std::fread(tail.data(), 1, tail.size(), shown));
    tail.pop_back();
    std::printf("%s\n", tail.substr(tail.rfind('\n') + 1).c_str());
    std::fflush(stdout);
    std::exit(0);
  });
}

// How coverage and preview are told that `path` is a text file.
std::string text_file(const std::string& path) {
  std::string argument = path;
  argument.insert(argument.begin(), '-');
  return argument;
}

// 10,000 keywords in one label, each becoming 1 MB: 10 GB if the label were
// translated whole before its length is judged.
std::string copies(std::size_t count) {
  std::string text = "'";
  for (std::size_t i = 0; i < count; ++i) text += "{copy}";
  return text;
}

const std::string MEGABYTE_REPLACEMENT = std::string(1'000'000, 'X') + "\n";

TEST(DictionaryToolMemory, ALabelThatExpandsHugelyIsJudgedWithoutTranslatingItWhole) {
  if (testing::ADDRESS_SANITIZER) {
    GTEST_SKIP() << testing::ADDRESS_SPACE_SKIP;
  }
  testing::TempDir dir;
  testing::write_file(dir.path("expands.wsf"),
                      testing::version_record(testing::VERSION_16) +
                          testing::label_record(testing::LABEL_V16, copies(10'000)) +
                          testing::end_record());
  const testing::ChildResult result =
      walk_under_limit(dir.path("expands.wsf"), "{copy\n", MEGABYTE_REPLACEMENT);
  const std::string fault =
      "the translation of record 2 is longer than a record can be (65535 bytes), and keyswap "
      "stops there with \"Label too long\"";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.substr(0, result.out.rfind('\n', result.out.size() - 2) + 1),
            "0 0 0 " + fault + "\n" + fault + "\n");
}

TEST(DictionaryToolMemory, ATextLineIsWalkedInPiecesHoweverLongOrExpanded) {
  if (testing::ADDRESS_SANITIZER) {
    GTEST_SKIP() << testing::ADDRESS_SPACE_SKIP;
  }
  testing::TempDir dir;
  // The same 10,000 keywords of 1 MB on a line of a text file: keyswap
  // writes the 10 GB out as it makes them, so there is no limit to stop at.
  testing::write_file(dir.path("expands.txt"), copies(10'000) + "\nno copy\n");
  testing::ChildResult result =
      walk_under_limit(text_file(dir.path("expands.txt")), "{copy\n", MEGABYTE_REPLACEMENT);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "2 1 10000 \n\n1 of 2 lines would change\n");
  // A line of 40 MB (one word, as long as the line) and a line that changes.
  testing::write_file(dir.path("long.txt"), std::string(40'000'000, 'x') + "\n{copy}\n");
  result = walk_under_limit(text_file(dir.path("long.txt")), "{copy\n", "{kopieren\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "2 1 1 \n\n1 of 2 lines would change\n");
}

// keyswap-dict run under a small address-space limit.
testing::CommandResult run_limited(const testing::TempDir& dir,
                                   const std::vector<std::string>& args, long long megabytes,
                                   const std::string& stdout_file = "") {
  testing::CommandOptions options;
  options.directory = dir.root;
  options.address_space_limit = megabytes << 20;
  options.stdout_file = stdout_file;
  return testing::run_command(KEYSWAP_DICT_TOOL, args, options);
}

TEST(DictionaryToolMemory, EndlessAndHugeDictionariesAreRefusedAtOnce) {
  // Two NUL bytes are refused as they arrive, a binary file by its first
  // bytes and a regular file over the limit by its size, before a read.
  if (testing::ADDRESS_SANITIZER) {
    GTEST_SKIP() << testing::ADDRESS_SPACE_SKIP;
  }
  testing::TempDir dir;
  testing::write_file(dir.path("to.dic"), "wenn\n");
  testing::write_file(dir.path("big.dic"), "if\n");
  ASSERT_EQ(::truncate(dir.path("big.dic").c_str(), off_t{10} << 30), 0);
  const std::string zero = "keyswap-dict: /dev/zero: looks like a worksheet, not a dictionary\n";
  const std::string random = "keyswap-dict: /dev/urandom: is a binary file, not a dictionary\n";
  const std::string big =
      "keyswap-dict: big.dic: is larger than the 64 MiB a dictionary may have\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"check", "/dev/zero", "to.dic"}, zero},
      {{"check", "/dev/urandom", "/dev/urandom"}, random + random},
      {{"check", "-q", "to.dic", "big.dic"}, big},
      {{"coverage", "/dev/zero", "to.dic", "x.wsf"}, zero},
      {{"coverage", "to.dic", "/dev/urandom", "x.wsf"}, random},
      {{"preview", "big.dic", "to.dic", "x.wsf"}, big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const testing::CommandResult result = run_limited(dir, c.args, 16);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(DictionaryToolMemory, CheckHoldsItsFindingsNotTheFiles) {
  // 10 million lines "a" in each file: every line but the first shadows
  // line 1, and every pair is the keyword itself, two findings a line.
  if (testing::ADDRESS_SANITIZER) {
    GTEST_SKIP() << testing::ADDRESS_SPACE_SKIP;
  }
  testing::TempDir dir;
  std::string lines;
  for (int i = 0; i < 10'000'000; ++i) lines += "a\n";
  testing::write_file(dir.path("a.dic"), lines);
  const testing::CommandResult quiet = run_limited(dir, {"check", "-q", "a.dic", "a.dic"}, 16);
  EXPECT_EQ(quiet.status, 1) << quiet.err;
  EXPECT_EQ(quiet.out, "19999999\n");
  const testing::CommandResult all = run_limited(dir, {"check", "a.dic", "a.dic"}, 64, "/dev/null");
  EXPECT_EQ(all.status, 1) << all.err;
  EXPECT_EQ(all.err, "");
}

}  // namespace
}  // namespace keyswap
