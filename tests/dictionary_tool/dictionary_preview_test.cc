// The preview as keyswap-dict writes it to a terminal (colours instead of
// brackets) and for text files (line by line), through the tool's library.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "dictionary_tool/input_files.h"
#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/numbered_dictionary.h"
#include "dictionary_tool/preview.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/worksheet_bytes.h"

namespace keyswap {
namespace {

// Takes two dictionaries given as strings through the same steps for one input file: load them,
// open a walk over the argument, write the preview and its total line to a temporary stream, and
// read the whole stream back as a string. The tests then compare that string byte for byte, so
// order, colours and line ends count. The total is made after write_preview, because it needs the
// number of changed texts which that call returns. Style and cell names are also checked on their
// own, through tables of cases that need no walk.
std::string preview_of(const std::string& argument, const std::string& from, const std::string& to,
                       PreviewStyle style) {
  NumberedDictionary numbered;
  std::FILE* from_file = testing::stream_of(from);
  std::FILE* to_file = testing::stream_of(to);
  load_numbered_dictionary(numbered, from_file, to_file);
  std::fclose(from_file);
  std::fclose(to_file);
  InputWalk walk;
  EXPECT_EQ(open_input_walk(argument, walk), "");
  std::FILE* out = std::tmpfile();
  ShownText shown = shown_text(CodePage::none, "UTF-8");
  ShownText worksheet = shown_text(CodePage::cp850, "UTF-8");
  shown.double_backslash = false;
  worksheet.double_backslash = false;
  const std::size_t changed =
      write_preview(out, walk, numbered.search, PreviewView{style, shown, worksheet, ""});
  const std::string total = preview_total(changed, walk.texts, 1, walk.text_file, Reader{});
  std::fwrite(total.data(), 1, total.size(), out);
  // After the writes the stream stands at its end, so ftell gives the number of bytes written;
  // taken after the rewind it would be 0 and the result empty.
  std::string written(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  written.resize(std::fread(written.data(), 1, written.size(), out));
  std::fclose(out);
  return written;
}

TEST(DictionaryPreview, ColoursTheKeywordsOnATerminal) {
  testing::TempDir dir;
  testing::write_file(dir.path("v16.wsf"),
                      testing::version_record(testing::VERSION_16) +
                          testing::label_record(testing::LABEL_V16, "if x then y") +
                          testing::label_record(testing::LABEL_V16, "nothing") +
                          testing::end_record());
  // Records are counted from 1 and the version record is the first, so "if x then y" is record 2.
  // The label "nothing" gets no block but still counts in "1 of 2".
  EXPECT_EQ(preview_of(dir.path("v16.wsf"), "if\nthen\n", "wenn\ndann\n", PreviewStyle::colour),
            "record 2, cell B3\n"
            "- \x1B[31mif\x1B[0m x \x1B[31mthen\x1B[0m y\n"
            "+ \x1B[32mwenn\x1B[0m x \x1B[32mdann\x1B[0m y\n"
            "1 of 2 labels would change\n");
}

TEST(DictionaryPreview, ColoursOnlyATerminalThatCanShowThem) {
  // An empty NO_COLOR is as good as none.
  struct Case {
    bool terminal;
    const char* no_color;
    const char* term;
    PreviewStyle style;
  };
  const Case cases[] = {
      {true, nullptr, "xterm", PreviewStyle::colour},
      {true, "", "xterm", PreviewStyle::colour},
      {true, "1", "xterm", PreviewStyle::plain},
      {true, nullptr, "dumb", PreviewStyle::plain},
      {true, nullptr, nullptr, PreviewStyle::plain},
      {false, nullptr, "xterm", PreviewStyle::plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.terminal << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)")
                 << " TERM=" << (c.term ? c.term : "(unset)"));
    EXPECT_EQ(preview_style(c.terminal, c.no_color, c.term), c.style);
  }
}

TEST(DictionaryPreview, NamesCellsAsASpreadsheetDoes) {
  struct Case {
    LabelPlace place;
    std::string name;
  };
  // Columns and rows are counted from 0. The letters have no zero digit: column 25 is Z, 26 starts
  // again at AA, and 26 + 26 * 26 = 702 is the first with three letters. A place whose flag is
  // false has no name and shows as "?".
  const Case cases[] = {
      {{1, true, 0, 0}, "A1"},
      {{1, true, 1, 6}, "B7"},
      {{1, true, 25, 9}, "Z10"},
      {{1, true, 26, 0}, "AA1"},
      {{1, true, 701, 0}, "ZZ1"},
      {{1, true, 702, 0}, "AAA1"},
      {{1, true, 65535, 65535}, "CRXP65536"},
      {{1, false, 0, 0}, "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_name(c.place), c.name);
  // The column and row come from the label body's bytes 1-4, low byte first.
  testing::TempDir dir;
  // The second label's five leading bytes are the apostrophe, then 0x1B 0x01 for column 283 and
  // 0x0B 0x02 for row 523. 283 is 26 + 9 * 26 + 23, hence JX, and the row is shown one higher, as
  // 524.
  testing::write_file(
      dir.path("v16.wsf"),
      testing::version_record(testing::VERSION_16) +
          testing::label_record(testing::LABEL_V16, "keep") +
          testing::label_record(testing::LABEL_V16, "if", std::string("\x27\x1B\x01\x0B\x02", 5)) +
          testing::end_record());
  EXPECT_EQ(preview_of(dir.path("v16.wsf"), "if\n", "wenn\n", PreviewStyle::plain),
            "record 3, cell JX524\n- if\n+ [if\xE2\x86\x92wenn]\n1 of 2 labels would change\n");
}

TEST(DictionaryPreview, GoesThroughATextFileLineByLine) {
  // The keyword without a replacement line ("else") is left as it stands
  // and is not marked.
  testing::TempDir dir;
  // CR LF, a bare LF and a last line without an end stand side by side: the text must come out as
  // four lines, with no CR in what is shown.
  testing::write_file(dir.path("macro.txt"), "if x\r\nelse\r\nthen if\nelse then");
  std::string argument = dir.path("macro.txt");
  argument.insert(argument.begin(), '-');
  EXPECT_EQ(preview_of(argument, "if\nthen\nelse\n", "wenn\ndann\n", PreviewStyle::plain),
            "line 1\n- if x\n+ [if\xE2\x86\x92wenn] x\n"
            "line 3\n- then if\n+ [then\xE2\x86\x92"
            "dann] [if\xE2\x86\x92wenn]\n"
            "line 4\n- else then\n+ else [then\xE2\x86\x92"
            "dann]\n"
            "3 of 4 lines would change\n");
}

}  // namespace
}  // namespace keyswap
