#include "worksheet/label_batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "dictionary/dictionary_fixture.h"
#include "dictionary/reference_substitute.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap {
namespace {

using testing::label_record;
using testing::LABEL_V16;

class LabelBatches : public ::testing::Test {
 protected:
  void TearDown() override { worksheet_settings = WorksheetSettings{}; }
};

// The text a replacement list makes of `text`.
std::string replaced(const Dictionary& dictionary, std::string_view text,
                     std::span<const Replacement> made) {
  std::string out;
  std::size_t copied = 0;
  for (const Replacement& r : made) {
    const DictEntry& entry = dictionary.entries[r.entry];
    out.append(text.substr(copied, r.start - copied));
    out += entry.keeps_occurrence ? std::string(text.substr(r.start, r.length)) : entry.to_word;
    copied = r.start + r.length;
  }
  return out.append(text.substr(copied));
}

// Worksheets of labels short and long, some with nothing to translate, and
// other records between them, walked in batches: each label's translation
// as the batch hands it out is the label's alone, and so are its
// replacements, through every engine, in batches scanned whole and in two
// halves.
TEST_F(LabelBatches, EachLabelComesOutAsItWouldAlone) {
  worksheet_settings = settings_for_kind(KIND_VERSION_16);
  const std::string from = "copy\nlet\n{sum\ngo to\n";
  const std::string to = "kopieren\nsei\n{summe\ngehe zu\n";
  for (std::size_t labels : {3, 400}) {
    std::string sheet = testing::version_record(testing::VERSION_16);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < labels; ++i) {
      texts.push_back(i % 7 == 3   ? std::string()
                      : i % 5 == 1 ? "go to {SUM} copy" + std::string(i % 40, 'x') + " let"
                                   : "let copy " + std::to_string(i));
      sheet += label_record(LABEL_V16, texts.back());
      if (i % 9 == 4) sheet += testing::record_bytes(14, std::string(20, '\x0F'));
    }
    sheet += testing::end_record();
    for (EngineChoice engine : EVERY_ENGINE) {
      testing::SearchedDictionary d = testing::dictionary_of(from, to, engine);
      std::FILE* in = testing::stream_of(sheet);
      RecordWalk walk = start_walk(in, "in.wsf", nullptr);
      LabelBatch batch;
      reserve_label_batch(batch);
      batch.keep_replacements = true;
      std::size_t seen = 0;
      while (next_label_batch(walk, batch)) {
        if (!translate_label_batch(batch, d.search)) {
          seen += batch.labels.size();  // a batch of one, translated alone
          continue;
        }
        BatchReader reader;
        for (const LabelBody& label : batch.labels) {
          ASSERT_EQ(label.text, texts[seen]);
          ++seen;
          if (!translatable(label)) continue;
          std::span<const Replacement> made;
          const std::string_view got = next_batch_translation(batch, reader, label, made);
          const std::string expected =
              testing::reference_substitute(d.dictionary->entries, label.text);
          ASSERT_EQ(got, expected) << "label " << seen << ", engine " << static_cast<int>(engine);
          ASSERT_EQ(replaced(*d.dictionary, label.text, made), expected) << "label " << seen;
        }
      }
      EXPECT_EQ(seen, labels);
      std::fclose(in);
    }
  }
}

}  // namespace
}  // namespace keyswap
