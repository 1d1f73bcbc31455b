#include "dictionary_tool/preview.h"

#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/input_files.h"
#include "worksheet/charset.h"

namespace keyswap {

namespace {

constexpr std::string_view ARROW = "\xE2\x86\x92";  // U+2192 in UTF-8
constexpr std::string_view RED = "\x1B[31m";
constexpr std::string_view GREEN = "\x1B[32m";
constexpr std::string_view NORMAL = "\x1B[0m";

struct ChangedText {
  std::uint64_t number = 0;  // label or line, from 0
  std::string before;        // the line to show for the text before
  std::string after;         // and after
};

struct Marker {
  const Dictionary& dictionary;
  const InputWalk& walk;
  PreviewStyle style;
};

// Bytes as shown: version-4 labels in the PC code page, without a text
// file's line end.
std::string shown(const Marker& marker, std::string_view bytes) {
  std::string text(bytes);
  if (!marker.walk.text_file && marker.walk.settings.convert_charset == 1) {
    translate_text(sheet_to_pc, bytes, text);
  }
  return text;
}

std::string_view without_line_end(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

ChangedText mark(const Marker& marker, const TranslatedText& text) {
  ChangedText changed;
  changed.number = text.number;
  const bool colour = marker.style == PreviewStyle::colour;
  std::size_t copied = 0;  // in text.before
  std::size_t after = 0;   // the same place in text.after
  for (const Replacement& replacement : text.replacements) {
    const DictEntry& entry = marker.dictionary.entries[replacement.entry];
    // A keyword without a replacement line leaves its occurrence as it
    // stands: nothing to mark, the bytes pass with the text around them.
    if (entry.keeps_occurrence) continue;
    const std::size_t inserted = entry.to_word.size();
    const std::string between =
        shown(marker, text.before.substr(copied, replacement.start - copied));
    const std::string old_word =
        shown(marker, text.before.substr(replacement.start, replacement.length));
    after += replacement.start - copied;
    const std::string new_word = shown(marker, text.after.substr(after, inserted));
    after += inserted;
    copied = replacement.start + replacement.length;
    changed.before.append(between);
    changed.after.append(between);
    if (colour) {
      changed.before.append(RED).append(old_word).append(NORMAL);
      changed.after.append(GREEN).append(new_word).append(NORMAL);
    } else {
      changed.before.append(old_word);
      changed.after.append("[").append(old_word).append(ARROW).append(new_word).append("]");
    }
  }
  const std::string rest = shown(marker, without_line_end(text.before.substr(copied)));
  changed.before += rest;
  changed.after += rest;
  return changed;
}

}  // namespace

PreviewStyle preview_style(bool terminal, const char* no_color, const char* term) {
  const bool colour = terminal && (no_color == nullptr || *no_color == '\0') && term != nullptr &&
                      std::string_view(term) != "dumb";
  return colour ? PreviewStyle::colour : PreviewStyle::plain;
}

void write_preview(std::FILE* out, InputWalk& walk, Dictionary& dictionary, PreviewStyle style) {
  const Marker marker{dictionary, walk, style};
  std::vector<ChangedText> changed;
  TranslatedText text;
  while (next_translated_text(walk, dictionary, text)) {
    if (text.changed) changed.push_back(mark(marker, text));
  }
  if (!walk.fault.empty()) return;
  std::vector<std::uint64_t> numbers;
  if (!walk.text_file && !changed.empty()) {
    std::vector<std::uint64_t> ordinals;
    ordinals.reserve(changed.size());
    for (const ChangedText& one : changed) ordinals.push_back(one.number);
    numbers = label_record_numbers(walk.in.get(), walk.settings.label_record_type, ordinals);
  }
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const std::uint64_t number =
        walk.text_file ? changed[i].number + 1 : (i < numbers.size() ? numbers[i] : 0);
    const std::string lines = std::string(walk.text_file ? "line " : "record ") +
                              std::to_string(number) + "\n- " + changed[i].before + "\n+ " +
                              changed[i].after + "\n";
    std::fwrite(lines.data(), 1, lines.size(), out);
  }
  std::fprintf(out, "%zu of %llu %s would change\n", changed.size(),
               static_cast<unsigned long long>(walk.texts), walk.text_file ? "lines" : "labels");
}

}  // namespace keyswap
