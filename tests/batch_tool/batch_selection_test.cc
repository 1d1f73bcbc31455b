// How keyswap-batch chooses its files (globs, shards, backups) and how its
// JSON Lines report writes any bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "batch_tool/batch_backup.h"
#include "batch_tool/batch_options.h"
#include "batch_tool/batch_selection.h"
#include "batch_tool/batch_shard.h"
#include "batch_tool/path_globs.h"
#include "batch_tool/report_jsonl.h"

namespace keyswap {
namespace {

// A glob has to cover the whole of what it is matched against, so "*.wsf" refuses a.wsf.bak. With
// no '/' that is the last part of the path, otherwise the full path.
TEST(PathGlobs, MatchAsTheShellDoesWithDoubleStarAcrossFolders) {
  struct Case {
    const char* glob;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"*.wsf", "a.wsf", true},
      {"*.wsf", "a.wsf.bak", false},
      {"*.wsf", "sub/a.wsf", true},  // no '/': the name alone
      {"sub/*.wsf", "sub/a.wsf", true},
      {"sub/*.wsf", "sub/deep/a.wsf", false},  // * stops at '/'
      {"sub/**/*.wsf", "sub/a.wsf", true},     // **/ also matches no folder
      {"sub/**/*.wsf", "sub/x/y/a.wsf", true},
      {"**/a.wsf", "a.wsf", true},
      {"**/a.wsf", "x/ba.wsf", false},
      {"sub/**", "sub/x/y", true},
      {"a?c", "abc", true},
      {"a?c", "a/c", false},
      {"[ab]*.wsf", "b1.wsf", true},
      {"[!ab]*.wsf", "b1.wsf", false},
      {"[a-c]x", "bx", true},
      {"q[0-9]", "q7", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"[", "[", true},  // an unclosed '[' stands for itself
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glob_matches_path(c.glob, c.path), c.matches) << c.glob << " on " << c.path;
  }
}

// The steps build on one selection, each replacing its file globs, so their order matters.
TEST(PathGlobs, TheLastGlobThatMatchesDecidesAsInGrep) {
  PathSelection selection;
  // With no globs at all every file is taken.
  EXPECT_TRUE(file_selected(selection, "a.txt"));
  // The flag is true for an include and false for an exclude. A file that matches none gets the
  // opposite of the first glob's flag.
  selection.files = {{"*.wsf", true}};
  EXPECT_TRUE(file_selected(selection, "a.wsf"));
  EXPECT_FALSE(file_selected(selection, "a.txt"));  // the first glob is an include
  // The name old1.wsf matches both globs, and the later one excludes it; the same two in reverse
  // order take it below.
  selection.files = {{"*.wsf", true}, {"old*", false}};
  EXPECT_FALSE(file_selected(selection, "old1.wsf"));
  EXPECT_TRUE(file_selected(selection, "new.wsf"));
  selection.files = {{"old*", false}, {"*.wsf", true}};
  EXPECT_TRUE(file_selected(selection, "old1.wsf"));
  EXPECT_TRUE(file_selected(selection, "a.txt"));  // the first glob excludes, none matches
  // These globs exclude folders. ".git" has no '/' and so matches by name at any depth, while
  // "archive/20*" is held against the full path and leaves other/archive/2019 alone.
  selection.folder_globs = {".git", "archive/20*"};
  EXPECT_FALSE(folder_selected(selection, "x/.git"));
  EXPECT_FALSE(folder_selected(selection, "archive/2019"));
  EXPECT_TRUE(folder_selected(selection, "other/archive/2019"));
}

TEST(BatchShard, ReadsKOfNAndKeepsTheHashStable) {
  struct Case {
    const char* text;
    bool valid;
  };
  // K counts from 0 and must be below N, so 2/3 is the last shard of three and 3/3 is refused. N
  // runs from 1 to 1000000, and signs or trailing characters are refused.
  const Case cases[] = {{"0/1", true},   {"2/3", true},       {"3/3", false},      {"-1/3", false},
                        {"1/0", false},  {"1", false},        {"a/b", false},      {"1/3x", false},
                        {"+1/3", false}, {"0/1000000", true}, {"0/1000001", false}};
  for (const Case& c : cases) {
    Shard shard;
    EXPECT_EQ(read_shard(c.text, shard), c.valid) << c.text;
  }
  // FNV-1a 64's published values: the split must not change from build
  // to build or machine to machine.
  EXPECT_EQ(path_hash(""), 0xcbf29ce484222325ULL);
  // FNV-1a takes in each byte before it multiplies; a hash that did so in the other order would
  // already differ for this one letter.
  EXPECT_EQ(path_hash("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(path_hash("foobar"), 0x85944171f73967e8ULL);
}

TEST(BatchSelection, ShardsSplitByThePathBelowTheFolderNamed) {
  BatchOptions options;
  options.shard = Shard{0, 3};
  // However the folder was named, its file is judged by "a/b.wsf".
  const bool taken = batch_takes_file(options, "a/b.wsf", true);
  // Leading and doubled slashes and "." parts must not reach the hash, or the shard would depend
  // on how the folder was typed.
  EXPECT_EQ(batch_takes_file(options, "/a//b.wsf", true), taken);
  EXPECT_EQ(batch_takes_file(options, "./a/./b.wsf", false), taken);
  // Over all three shards the file must be taken exactly once: 0 would mean it is lost, 2 or 3
  // that it is done more than once.
  int in_some = 0;
  for (std::uint64_t k = 0; k < 3; ++k) {
    options.shard.index = k;
    in_some += batch_takes_file(options, "a/b.wsf", true) ? 1 : 0;
  }
  EXPECT_EQ(in_some, 1);
}

TEST(BatchBackup, ReadsControlWordsAsCpDoes) {
  struct Case {
    const char* word;
    bool valid;
    BackupControl control;
  };
  // A word may be shortened as long as it fits one control: "si" can only be simple, but "n"
  // begins words of several controls and is refused.
  const Case cases[] = {
      {"none", true, BackupControl::none},
      {"off", true, BackupControl::none},
      {"numbered", true, BackupControl::numbered},
      {"t", true, BackupControl::numbered},
      {"existing", true, BackupControl::existing},
      {"nil", true, BackupControl::existing},
      {"simple", true, BackupControl::simple},
      {"never", true, BackupControl::simple},
      {"num", true, BackupControl::numbered},
      {"si", true, BackupControl::simple},
      {"n", false, BackupControl::none},  // none, numbered, nil, never
      {"", false, BackupControl::none},
      {"always", false, BackupControl::none},
  };
  for (const Case& c : cases) {
    BackupControl control = BackupControl::none;
    EXPECT_EQ(read_backup_control(c.word, control), c.valid) << c.word;
    // For a refused word the table's control is a filler and is not compared.
    if (c.valid) {
      EXPECT_EQ(control, c.control) << c.word;
    }
  }
  const BackupRule rule{BackupControl::simple, ".bak"};
  EXPECT_TRUE(is_backup_name(rule, "a.wsf.bak"));
  // The numbered form counts as a backup even though the rule is simple. It needs ".~", digits and
  // "~": "a.~~" has no digits and "a12~" lacks the ".~".
  EXPECT_TRUE(is_backup_name(rule, "a.wsf.~12~"));
  EXPECT_FALSE(is_backup_name(rule, "a.wsf"));
  EXPECT_FALSE(is_backup_name(rule, "a.~~"));
  EXPECT_FALSE(is_backup_name(rule, "a12~"));
}

TEST(ReportJsonl, EscapesAnyBytesIntoValidJson) {
  struct Case {
    // A std::string rather than a C string, since one case holds a zero byte and gives its length,
    // 5, explicitly.
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"plain/a.wsf", "\"plain/a.wsf\""},
      {"q\"b\\s", "\"q\\\"b\\\\s\""},
      {"t\tn\nr\r", "\"t\\tn\\nr\\r\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x1f\x7f", "\"\\u001f\\u007f\""},
      {"gr\xC3\xBC\xC3\x9F", "\"gr\xC3\xBC\xC3\x9F\""},  // UTF-8 kept
      {"\xC2\x9B\xC2\xA0", "\"\\u009b\xC2\xA0\""},       // but no C1 control
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"gr\xFC\xDF", "\"gr\\u00fc\\u00df\""},         // Latin-1 bytes as their characters
      {"\xC3", "\"\\u00c3\""},                        // cut short
      {"\xC0\xAF", "\"\\u00c0\\u00af\""},             // overlong
      {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},  // a surrogate
      {"\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.bytes), c.json) << c.bytes;
}

TEST(ReportJsonl, AFileLineHasEveryFieldAndNullsWhereNothingIs) {
  BatchFile file;
  // The output is left unset, which the line must show as null, while counts left unset show as 0.
  file.input = "in/a.wsf";
  FileResult result;
  result.outcome = FileOutcome::failed;
  result.error = "cut short";
  // One count that is not zero shows that the value lands under its own name.
  result.counts.bytes_in = 10;
  // Comparing the whole line fixes the order of the fields and the newline that ends each record.
  EXPECT_EQ(jsonl_file_line(file, result),
            "{\"type\":\"file\",\"path\":\"in/a.wsf\",\"output\":null,\"status\":\"failed\","
            "\"labels\":0,\"changed\":0,\"replacements\":0,\"over_limit\":0,\"bytes_in\":10,"
            "\"bytes_out\":0,\"reason\":\"cut short\"}\n");
}

}  // namespace
}  // namespace keyswap
