#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "dictionary/dictionary.h"
#include "dictionary/dictionary_fixture.h"
#include "fatal/run_failure.h"
#include "support/address_sanitizer.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"
#include "worksheet/charset.h"
#include "worksheet/label_batch.h"
#include "worksheet/run_in_child.h"
#include "worksheet/worksheet.h"

namespace keyswap {
namespace {

using testing::bytes;
using testing::DEFAULT_LEADING;
using testing::dictionary_of;
using testing::end_record;
using testing::label_record;
using testing::LABEL_V16;
using testing::LABEL_V4;
using testing::read_file;
using testing::record_bytes;
using testing::stream_of;
using testing::version_record;
using testing::write_file;

class TranslateLabels : public ::testing::Test {
 protected:
};

// `input` translated with the dictionary pair, as the output file holds it.
std::string translate(WorksheetKind kind, const std::string& input, const std::string& from_dic,
                      const std::string& to_dic, EngineChoice search = EngineChoice::measured) {
  const WorksheetSettings settings = settings_for_kind(kind);
  testing::SearchedDictionary dictionary = dictionary_of(from_dic, to_dic);
  if (search != EngineChoice::measured) testing::rebuild_search(dictionary, search);
  std::FILE* in = stream_of(input);
  std::fgetc(in);  // the walk must rewind for itself
  std::FILE* out = std::tmpfile();
  translate_labels(in, "in.wsf", out, "out.wsf", dictionary.search, LabelRun{.settings = settings});
  std::rewind(out);
  std::string written;
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) written += static_cast<char>(c);
  std::fclose(in);
  std::fclose(out);
  return written;
}

// Each case is one worksheet: the first record, the records given, the end.
TEST_F(TranslateLabels, RewritesOnlyWhatAKeywordReplaces) {
  struct Case {
    const char* what;
    WorksheetKind kind;
    std::string from_dic, to_dic;
    std::string records;
    std::string expected;
  };
  const std::string words = "copy\ncaf\x82\ngreen\n";              // \x82 is PC e-acute
  const std::string replacements = "kopieren\nbistro\ngr\x81n\n";  // \x81 is PC u-umlaut
  const std::vector<Case> cases = {
      {"a byte that does not survive the round trip is kept", WorksheetKind::version_4, words,
       replacements, label_record(LABEL_V4, "\x80 total"), label_record(LABEL_V4, "\x80 total")},
      {"keyword found through the PC form, the rest as stored", WorksheetKind::version_4, words,
       replacements, label_record(LABEL_V4, "\x80 Caf\xE9!"),
       label_record(LABEL_V4, "\x80 bistro!")},
      {"replacement stored in the worksheet set", WorksheetKind::version_4, words, replacements,
       label_record(LABEL_V4, "Green \x84"), label_record(LABEL_V4, "gr\xFCn \x84")},
      {"bytes after the NUL are kept after the new one", WorksheetKind::version_4, words,
       replacements, label_record(LABEL_V4, "{copy}", DEFAULT_LEADING, bytes({0x01, 0x00, 0xFE})),
       label_record(LABEL_V4, "{kopieren}", DEFAULT_LEADING, bytes({0x01, 0x00, 0xFE}))},
      {"version 16: labels are type 22, nothing converted", WorksheetKind::version_16, words,
       replacements,
       label_record(LABEL_V16, "\x80 copy Caf\xE9 caf\x82 green") + label_record(LABEL_V4, "copy"),
       label_record(LABEL_V16, "\x80 kopieren Caf\xE9 bistro gr\x81n") +
           label_record(LABEL_V4, "copy")},
      {"other records and unmatched labels untouched", WorksheetKind::version_4, words,
       replacements,
       record_bytes(14, std::string(13, '\x0F')) + label_record(LABEL_V4, "copyright") +
           label_record(LABEL_V16, "copy"),
       record_bytes(14, std::string(13, '\x0F')) + label_record(LABEL_V4, "copyright") +
           label_record(LABEL_V16, "copy")},
      {"empty text, no NUL after byte 5, short bodies: copied", WorksheetKind::version_4,
       "nul\ntrail\n", "X\nY\n",
       label_record(LABEL_V4, "", DEFAULT_LEADING, "trail") +
           record_bytes(LABEL_V4, DEFAULT_LEADING + "no nul") +
           record_bytes(LABEL_V4, std::string("\0\0\0\0\0", 5)) + record_bytes(LABEL_V4, "ab"),
       label_record(LABEL_V4, "", DEFAULT_LEADING, "trail") +
           record_bytes(LABEL_V4, DEFAULT_LEADING + "no nul") +
           record_bytes(LABEL_V4, std::string("\0\0\0\0\0", 5)) + record_bytes(LABEL_V4, "ab")},
  };
  for (const Case& c : cases) {
    const std::uint16_t version =
        c.kind == WorksheetKind::version_4 ? testing::VERSION_4 : testing::VERSION_16;
    const std::string first = version_record(version);
    EXPECT_EQ(translate(c.kind, first + c.records + end_record(), c.from_dic, c.to_dic),
              first + c.expected + end_record())
        << c.what;
  }
}

TEST_F(TranslateLabels, WithNoKeywordsTheOutputIsTheInputUpToItsEndRecord) {
  const std::string worksheet = version_record(testing::VERSION_4) +
                                label_record(LABEL_V4, "\x80\x06\xD7\xDD {copy}") +
                                record_bytes(14, std::string(1200, '\xAA')) +
                                label_record(LABEL_V4, "total", DEFAULT_LEADING, "\x01\x02") +
                                record_bytes(LABEL_V4, "short") + record_bytes(1, "end");
  for (const char* from_dic : {"", "nothing\nmatches\n"}) {
    EXPECT_EQ(translate(WorksheetKind::version_4, worksheet + "after the end", from_dic, "x\ny\n"),
              worksheet);
  }
}

TEST_F(TranslateLabels, ALabelGrowsUpToTheLargestRecord) {
  const std::string first = version_record(testing::VERSION_4);
  // Five leading bytes, the text and its NUL fill 65,535 bytes exactly.
  const std::string longest(MAX_RECORD_LENGTH - 6, 'w');
  std::string output =
      translate(WorksheetKind::version_4, first + label_record(LABEL_V4, "x") + end_record(), "x\n",
                longest + "\n");
  EXPECT_EQ(output, first + label_record(LABEL_V4, longest) + end_record());
  EXPECT_EQ(output.substr(first.size(), 4), bytes({0x0F, 0x00, 0xFF, 0xFF}));

  // One byte more cannot be stored: the run ends there. What a failed run
  // leaves in its output is not this walk's to say.
  testing::TempDir dir;
  const std::string out_path = dir.path("out");
  testing::ChildResult result = testing::run_in_child([&] {
    const WorksheetSettings settings = settings_for_kind(WorksheetKind::version_4);
    testing::SearchedDictionary dictionary = dictionary_of("x\n", longest + "w\n");
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    translate_labels(stream_of(first + label_record(LABEL_V4, "x") + end_record()), "in.wsf", out,
                     "out.wsf", dictionary.search, LabelRun{.settings = settings});
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Label too long\n");
}

// Many labels in one worksheet are translated together; each must come out
// exactly as it does alone, within a block and across blocks, with either
// search. Tiny alphabets make keywords meet at label starts and ends, next
// to high bytes, and labels without a NUL, empty ones and trailing bytes
// turn up between ordinary records.
TEST_F(TranslateLabels, LabelsTranslatedTogetherComeOutAsEachDoesAlone) {
  std::mt19937 rng(11);
  const std::string alphabet = std::string("abA1 {") + '\x80' + '\x84';
  auto random_text = [&](std::size_t max_length) {
    std::string text(std::uniform_int_distribution<std::size_t>(0, max_length)(rng), ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 60; ++round) {
    const WorksheetKind kind =
        round % 2 == 0 ? WorksheetKind::version_4 : WorksheetKind::version_16;
    const WorksheetSettings settings = settings_for_kind(kind);
    const std::uint16_t label_type = settings.label_record_type;
    std::string from_dic;
    std::string to_dic;
    for (int line = 0; line < 6; ++line) {
      std::string keyword = random_text(3);
      from_dic += (keyword.empty() ? "b" : keyword) + "\n";
      to_dic += random_text(4) + "\n";
    }
    testing::SearchedDictionary dictionary = dictionary_of(from_dic, to_dic);
    std::string input = version_record(round % 2 == 0 ? testing::VERSION_4 : testing::VERSION_16);
    std::string expected = input;
    std::string record;
    // The last round runs over several of the blocks the walk reads.
    const int labels = round == 59 ? 60'000 : 1 + static_cast<int>(rng() % 3000);
    for (int i = 0; i < labels; ++i) {
      if (rng() % 4 == 0) {
        const std::string other = record_bytes(14, random_text(6));
        input += other;
        expected += other;
      }
      const std::uint32_t shape = rng() % 20;
      const std::string label =
          shape == 0   ? record_bytes(label_type, "\x01\x02" + random_text(8))
          : shape == 1 ? label_record(label_type, "")
                       : label_record(label_type, random_text(30), DEFAULT_LEADING, random_text(2));
      input += label;
      record.clear();
      append_rewritten_label(std::string_view(label).substr(4), settings, dictionary.search,
                             dictionary.scratch, record, nullptr);
      expected += record;
    }
    input += end_record();
    expected += end_record();
    for (const EngineChoice search : {EngineChoice::bytes, EngineChoice::tokens}) {
      ASSERT_EQ(translate(kind, input, from_dic, to_dic, search), expected)
          << "round " << round << (search == EngineChoice::bytes ? ", bytes" : ", tokens");
    }
  }
}

// Labels of every shape the walk tells apart by where their NUL lies, each
// after each with the gaps between texts around the sizes zeroed
// differently: texts ending just before, at and after 56 and 112 bytes,
// NULs among the trailing bytes, no NUL at all, bodies of 5 bytes or
// fewer, empty texts. Together they come out as each does alone.
TEST_F(TranslateLabels, LabelsOfEveryShapeComeOutAsEachDoesAlone) {
  const std::string from_dic = "ab\nz\n\x01\n";
  const std::string to_dic = "longer\n\n+\n";
  auto text = [](std::size_t size) {
    std::string words;
    while (words.size() < size) words += "ab z ";
    words.resize(size);
    return words;
  };
  std::vector<std::string> labels;
  for (const std::size_t size : {1, 2, 55, 56, 57, 111, 112, 113, 200}) {
    labels.push_back(label_record(LABEL_V16, text(size)));
  }
  labels.push_back(label_record(LABEL_V16, text(20), DEFAULT_LEADING, std::string("\0z\0", 3)));
  labels.push_back(record_bytes(LABEL_V16, DEFAULT_LEADING + text(70)));
  labels.push_back(record_bytes(LABEL_V16, "ab z"));
  labels.push_back(label_record(LABEL_V16, ""));
  // With the NUL, a header and leading bytes, these make gaps of 47, 48, 49
  // and 114 bytes, of keywords that any byte left unzeroed would show (the
  // texts are matched as stored).
  std::vector<std::string> between = {""};
  for (const std::size_t size : {33, 34, 35, 100}) {
    between.push_back(record_bytes(14, std::string(size, '\x01')));
  }
  const WorksheetSettings settings = settings_for_kind(WorksheetKind::version_16);
  testing::SearchedDictionary dictionary = dictionary_of(from_dic, to_dic);
  std::string input = version_record(testing::VERSION_16);
  std::string expected = input;
  std::string record;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = 0; j < labels.size(); ++j) {
      for (const std::string* label : {&labels[i], &labels[j]}) {
        record.clear();
        append_rewritten_label(std::string_view(*label).substr(4), settings, dictionary.search,
                               dictionary.scratch, record, nullptr);
        input += *label;
        expected += record;
      }
      input += between[(i + j) % between.size()];
      expected += between[(i + j) % between.size()];
    }
  }
  input += end_record();
  expected += end_record();
  for (const EngineChoice search : {EngineChoice::bytes, EngineChoice::tokens}) {
    EXPECT_EQ(translate(WorksheetKind::version_16, input, from_dic, to_dic, search), expected);
  }
}

// Labels that grow a lot each but stay within a record: together they pass
// what a batch may hold, and every label is still rewritten whole, its
// replacements converted once, with either search (the one over bytes
// reads these labels in two halves).
TEST_F(TranslateLabels, LabelsThatGrowALotAreRewrittenWhole) {
  const std::string first = version_record(testing::VERSION_4);
  const std::string replacement = std::string(30'000, 'y') + "\x81";  // \x81 is PC u-umlaut
  std::string stored;
  translate_text(pc_to_sheet, replacement, stored);
  const std::string rest(300, 'n');
  std::string input = first;
  std::string expected = first;
  for (int i = 0; i < 5; ++i) {
    input += label_record(LABEL_V4, "x x " + rest) + record_bytes(14, "n");
    expected += label_record(LABEL_V4, stored + " " + stored + " " + rest) + record_bytes(14, "n");
  }
  input += end_record();
  expected += end_record();
  for (const EngineChoice search : {EngineChoice::bytes, EngineChoice::tokens}) {
    EXPECT_EQ(translate(WorksheetKind::version_4, input, "x\n", replacement + "\n", search),
              expected);
  }
}

// Labels translated together whose lengths need both bytes of the record
// header, before and after translation: each header says its new length.
TEST_F(TranslateLabels, LabelsTranslatedTogetherGetTheirWholeLength) {
  const std::string first = version_record(testing::VERSION_4);
  const std::string long_text(300, 'n');
  const std::string replacement(400, 'y');
  std::string input = first;
  std::string expected = first;
  for (int i = 0; i < 4; ++i) {
    input += label_record(LABEL_V4, "x") +
             label_record(LABEL_V4, long_text + " x", DEFAULT_LEADING, "t");
    expected += label_record(LABEL_V4, replacement) +
                label_record(LABEL_V4, long_text + " " + replacement, DEFAULT_LEADING, "t");
  }
  input += end_record();
  expected += end_record();
  EXPECT_EQ(translate(WorksheetKind::version_4, input, "x\n", replacement + "\n"), expected);
}

TEST_F(TranslateLabels, ALabelStopsGrowingAtTheLargestRecord) {
  if (testing::ADDRESS_SANITIZER) {
    GTEST_SKIP() << testing::ADDRESS_SPACE_SKIP;
  }
  // 10,000 keywords in one label, each to become 1 MB: the label passes the
  // largest record at its first replacement, and the run ends there instead
  // of building 10 GB first.
  std::string text;
  for (int i = 0; i < 10'000; ++i) text += "{copy}";
  const std::string first = version_record(testing::VERSION_4);
  testing::TempDir dir;
  const std::string out_path = dir.path("out");
  testing::ChildResult result = testing::run_in_child([&] {
    const rlimit limit{512u << 20, 512u << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    const WorksheetSettings settings = settings_for_kind(WorksheetKind::version_4);
    testing::SearchedDictionary dictionary =
        dictionary_of("{copy\n", std::string(1 << 20, 'k') + "\n");
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    translate_labels(stream_of(first + label_record(LABEL_V4, text) + end_record()), "in.wsf", out,
                     "out.wsf", dictionary.search, LabelRun{.settings = settings});
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Label too long\n");
}

// What a worksheet translated with `work` kept from the ones before writes
// and counts, or the failure it ends with.
struct Translated {
  std::string output;
  LabelCounts counts;
  std::string failure;
};

Translated translate_keeping(const std::string& input, const SearchEngine& search,
                             WorksheetWork* work) {
  std::FILE* in = stream_of(input);
  std::FILE* out = std::tmpfile();
  Translated translated;
  try {
    translated.counts = translate_labels(
        in, "in.wsf", out, "out.wsf", search,
        LabelRun{settings_for_kind(WorksheetKind::version_4), input.size(), nullptr, {}, work});
  } catch (const RunFailure& failure) {
    translated.failure = failure.text;
  }
  std::rewind(out);
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) {
    translated.output += static_cast<char>(c);
  }
  std::fclose(in);
  std::fclose(out);
  return translated;
}

// Work kept from one worksheet to the next holds what the one before left
// in its buffers, a large one's or a failed one's: each comes out as it does
// translated alone.
TEST_F(TranslateLabels, WorkKeptFromWorksheetToWorksheetLeavesNoTrace) {
  const testing::SearchedDictionary dictionary = dictionary_of("copy\ngreen\n", "kopieren\ngr\n");
  const std::string first = version_record(testing::VERSION_4);
  std::string large = first;
  for (int i = 0; i < 4000; ++i) {
    large += label_record(LABEL_V4, i % 3 == 0 ? "copy green copy" : "nothing here at all");
    large += record_bytes(0x0D, std::string(i % 40, '\0'));
  }
  large += end_record();
  const std::string small =
      first + label_record(LABEL_V4, "green") + label_record(LABEL_V4, "x") + end_record();
  const std::string label = label_record(LABEL_V4, "copy copy copy");
  const std::string cut_short = first + label + label + label.substr(0, label.size() - 3);
  const std::vector<std::string> worksheets = {large, cut_short, small, large, small};
  WorksheetWork work;
  for (const std::string& worksheet : worksheets) {
    const Translated kept = translate_keeping(worksheet, dictionary.search, &work);
    const Translated alone = translate_keeping(worksheet, dictionary.search, nullptr);
    EXPECT_EQ(kept.output, alone.output);
    EXPECT_EQ(kept.failure, alone.failure);
    EXPECT_EQ(kept.counts.seen, alone.counts.seen);
    EXPECT_EQ(kept.counts.changed, alone.counts.changed);
    EXPECT_EQ(kept.counts.replacements, alone.counts.replacements);
  }
  EXPECT_EQ(translate_keeping(cut_short, dictionary.search, &work).failure, "File Read Error");
}

}  // namespace
}  // namespace keyswap

namespace keyswap {
namespace {

// Labels over their limit are counted, and the first one's ordinal kept,
// whether a batch is translated where it lies or, grown by more than a
// record can hold, label by label.
TEST_F(TranslateLabels, LabelsOverTheirLimitAreCountedOnBothPaths) {
  struct Case {
    const char* to;  // the replacement of "x"
    int rounds;      // long labels, each after one short label
  };
  // A long label is 237 bytes: "x" becoming "xy" grows it to 355 in place;
  // becoming 20 bytes, a batch of such labels grows by far more than a
  // record, and its labels are translated one by one.
  const std::vector<Case> cases = {{"xy\n", 3}, {"xy\n", 600}, {"xxxxxxxxxxxxxxxxxxxx\n", 600}};
  std::string long_text = "'";
  for (int i = 0; i < 118; ++i) long_text += "x ";
  for (const Case& c : cases) {
    const testing::SearchedDictionary dictionary = dictionary_of("x\n", c.to);
    std::string worksheet = version_record(testing::VERSION_4);
    for (int round = 0; round < c.rounds; ++round) {
      worksheet += label_record(LABEL_V4, "'x");
      worksheet += label_record(LABEL_V4, long_text);
    }
    worksheet += end_record();
    const Translated translated = translate_keeping(worksheet, dictionary.search, nullptr);
    EXPECT_EQ(translated.failure, "");
    EXPECT_EQ(translated.counts.over_limit, static_cast<std::uint64_t>(c.rounds)) << c.to;
    EXPECT_EQ(translated.counts.first_over_limit, 1u) << c.to;
    EXPECT_EQ(translated.counts.changed, static_cast<std::uint64_t>(2 * c.rounds)) << c.to;
  }
}

}  // namespace
}  // namespace keyswap
