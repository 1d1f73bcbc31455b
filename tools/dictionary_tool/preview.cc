#include "dictionary_tool/preview.h"

#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/input_files.h"
#include "i18n/localized.h"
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
  const ShownText& text;  // the code page of the walk's texts, for the reader
  std::string arrow;      // in the reader's set
  const std::string& place_prefix;
};

// Bytes as shown to the reader: version-4 labels through the PC code page,
// control bytes escaped.
std::string shown(const Marker& marker, std::string_view bytes) {
  if (!marker.walk.text_file && marker.walk.settings.convert_charset) {
    std::string text(bytes);
    translate_text(sheet_to_pc, bytes, text);
    return shown_line(marker.text, text);
  }
  return shown_line(marker.text, bytes);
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
      changed.after.append("[").append(old_word).append(marker.arrow).append(new_word).append("]");
    }
  }
  std::string_view rest_bytes = text.before.substr(copied);
  if (text.complete) rest_bytes = without_line_end(rest_bytes);
  const std::string rest = shown(marker, rest_bytes);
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

namespace {

// A text file's line is shown by at most this many bytes before and after,
// then a mark that says it was cut and how long it is: a line of any
// length is shown with bounded memory, and the pieces past the cut are
// not marked at all.
constexpr std::size_t SHOWN_LINE_LIMIT = std::size_t{1} << 16;

// One side of a line being shown, piece by piece.
struct ShownSide {
  std::string text;
  bool cut = false;
  std::uint64_t length = 0;  // of the whole line on this side, line end included

  void append(std::string_view shown_piece) {
    const std::size_t room = SHOWN_LINE_LIMIT - std::min(text.size(), SHOWN_LINE_LIMIT);
    text.append(shown_piece.substr(0, room));
    if (shown_piece.size() > room) cut = true;
  }
  std::string finished() const {
    if (!cut) return text;
    return text + localized_format("[... cut, the line is %s bytes]", {std::to_string(length)});
  }
};

void write_changed(std::FILE* out, const std::string& place, const std::string& before,
                   const std::string& after) {
  const std::string lines = place + "\n- " + before + "\n+ " + after + "\n";
  std::fwrite(lines.data(), 1, lines.size(), out);
}

// A text file is shown line by line as it is walked, each line as its
// pieces come.
std::size_t preview_lines(std::FILE* out, InputWalk& walk, const SearchEngine& search,
                          const Marker& marker) {
  std::size_t changed = 0;
  ShownSide before;
  ShownSide after;
  bool line_changed = false;
  walk_input(walk, search, [&](const TranslatedText& text) {
    line_changed = line_changed || text.changed;
    before.length += text.before.size();
    after.length += text.after.size();
    if (before.cut && after.cut) {
      // Nothing more of the line is shown.
    } else if (line_changed) {
      // Pieces before the first change are the same on both sides.
      const ChangedText piece = mark(marker, text);
      before.append(piece.before);
      after.append(piece.after);
    } else {
      const std::string piece =
          shown(marker, text.complete ? without_line_end(text.before) : text.before);
      before.append(piece);
      after.append(piece);
    }
    if (!text.complete) return;
    if (line_changed) {
      ++changed;
      write_changed(
          out, marker.place_prefix + localized_format("line %s", {std::to_string(text.number + 1)}),
          before.finished(), after.finished());
    }
    before = ShownSide{};
    after = ShownSide{};
    line_changed = false;
  });
  return changed;
}

// A worksheet's changed labels are gathered first: their records and cells
// come from a second pass over the headers.
std::size_t preview_labels(std::FILE* out, InputWalk& walk, const SearchEngine& search,
                           const Marker& marker) {
  std::vector<ChangedText> changed;
  walk_input(walk, search, [&](const TranslatedText& text) {
    if (text.changed) changed.push_back(mark(marker, text));
  });
  if (!walk.fault.empty()) return 0;
  std::vector<LabelPlace> places;
  if (!changed.empty()) {
    std::vector<std::uint64_t> ordinals;
    ordinals.reserve(changed.size());
    for (const ChangedText& one : changed) ordinals.push_back(one.number);
    places = label_places(walk.in.get(), walk.settings.label_record_type, ordinals);
  }
  for (std::size_t i = 0; i < changed.size(); ++i) {
    write_changed(
        out, marker.place_prefix + label_place_text(i < places.size() ? places[i] : LabelPlace{}),
        changed[i].before, changed[i].after);
  }
  return changed.size();
}

}  // namespace

std::size_t write_preview(std::FILE* out, InputWalk& walk, const SearchEngine& search,
                          const PreviewView& view) {
  const bool worksheet_v4 = !walk.text_file && walk.settings.convert_charset;
  const ShownText& text = worksheet_v4 ? view.worksheet : view.shown;
  const Marker marker{*search.dictionary, walk, view.style, text, in_reader_set(text, ARROW, "->"),
                      view.place_prefix};
  const std::size_t changed = walk.text_file ? preview_lines(out, walk, search, marker)
                                             : preview_labels(out, walk, search, marker);
  return walk.fault.empty() ? changed : 0;
}

std::string preview_total(std::uint64_t changed, std::uint64_t texts, std::size_t files,
                          bool text_file, const Reader& reader) {
  const std::string figures[] = {grouped(changed, reader), grouped(texts, reader),
                                 grouped(files, reader)};
  if (files != 1) {
    return localized_format("%s of %s labels would change in %s files",
                            {figures[0], figures[1], figures[2]}) +
           "\n";
  }
  return fill_format(text_file ? localized("%s of %s lines would change")
                               : localized("%s of %s labels would change"),
                     {figures[0], figures[1]}) +
         "\n";
}

}  // namespace keyswap
