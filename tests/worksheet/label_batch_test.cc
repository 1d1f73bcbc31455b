#include "worksheet/label_batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "dictionary/dictionary_fixture.h"
#include "search/reference_substitute.h"
#include "support/files.h"
#include "support/worksheet_bytes.h"

namespace keyswap {
namespace {

using testing::label_record;
using testing::LABEL_V16;

class LabelBatches : public ::testing::Test {
 protected:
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
// as the batch notes it is the label's alone, and so are its replacements,
// through every engine, in batches scanned whole, in two halves, and label
// by label once the batch grows by more than a record can hold.
TEST_F(LabelBatches, EachLabelComesOutAsItWouldAlone) {
  const WorksheetSettings settings = settings_for_kind(WorksheetKind::version_16);
  const std::string from = "copy\nlet\n{sum\ngo to\nwide\n";
  const std::string to = "kopieren\nsei\n{summe\ngehe zu\n" + std::string(300, 'W') + "\n";
  struct Case {
    std::size_t labels;
    const char* extra;  // in every other label
  };
  for (const Case& c : {Case{3, ""}, Case{400, ""}, Case{400, " wide wide wide"}}) {
    std::string sheet = testing::version_record(testing::VERSION_16);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < c.labels; ++i) {
      texts.push_back(i % 7 == 3   ? std::string()
                      : i % 5 == 1 ? "go to {SUM} copy" + std::string(i % 40, 'x') + " let"
                                   : "let copy " + std::to_string(i) + (i % 2 == 0 ? c.extra : ""));
      sheet += label_record(LABEL_V16, texts.back());
      if (i % 9 == 4) sheet += testing::record_bytes(14, std::string(20, '\x0F'));
    }
    sheet += testing::end_record();
    for (EngineChoice engine : EVERY_ENGINE) {
      testing::SearchedDictionary d = testing::dictionary_of(from, to, engine);
      std::FILE* in = testing::stream_of(sheet);
      RecordWalk walk = start_walk(in, "in.wsf", nullptr, settings);
      SearchScratch scratch;
      LabelBatch batch;
      start_label_batch(batch, walk, d.search, settings, scratch);
      batch.keep_labels = true;
      std::string out;
      std::size_t seen = 0;
      std::string_view body;
      while (next_label_record(walk, body)) {
        take_label_batch(batch, walk, body);
        out.clear();
        translate_label_batch(batch, walk.block.data(), d.search, out);
        std::size_t noted = 0;
        for (const LabelSpot& spot : batch.spots) {
          const LabelBody label = split_label_body(body_at(walk.block.data(), spot));
          ASSERT_EQ(label.text, texts[seen]);
          ++seen;
          if (!translatable(label)) continue;
          ASSERT_LT(noted, batch.labels.size());
          const TranslatedLabel& translated = batch.labels[noted++];
          const std::string_view got =
              std::string_view(out).substr(translated.text, translated.size);
          const std::string expected =
              testing::reference_substitute(d.dictionary->entries, label.text);
          ASSERT_EQ(got, expected) << "label " << seen << ", engine " << static_cast<int>(engine);
          ASSERT_EQ(replaced(*d.dictionary, label.text, label_replacements(batch, translated)),
                    expected)
              << "label " << seen;
        }
        EXPECT_EQ(noted, batch.labels.size());
      }
      EXPECT_EQ(seen, c.labels);
      std::fclose(in);
    }
  }
}

}  // namespace
}  // namespace keyswap
