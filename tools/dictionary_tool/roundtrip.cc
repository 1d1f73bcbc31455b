#include "dictionary_tool/roundtrip.h"

#include <string_view>

#include "dictionary/ascii.h"
#include "dictionary_tool/input_files.h"
#include "dictionary_tool/input_walk.h"
#include "encoding/tsv_field.h"
#include "fatal/diagnostic.h"
#include "i18n/localized.h"
#include "search/letter_case.h"
#include "search/quoted_text.h"
#include "search/substitute.h"
#include "worksheet/charset.h"
#include "worksheet/label_rules.h"

namespace keyswap {

namespace {

// A text that does not come back, as it is shown.
struct LostText {
  std::uint64_t number = 0;  // label or line, from 0
  std::string original;
  std::string translation;
  std::string way_back;
};

struct RoundtripWalk {
  const RoundtripRun& run;
  InputWalk walk;
  SearchScratch scratch;  // for the way back
  std::string masked;
  std::string back;
};

// The translation translated back, as the walk translates: a label through
// its worksheet's character set and quote rule, a line as a text file's.
std::string_view way_back(RoundtripWalk& trip, std::string_view translated) {
  const InputWalk& walk = trip.walk;
  SubstitutionText text{translated, translated};
  if (walk.text_file) {
    if (walk.rules.keep_case) text.case_rule = &ASCII_CASE;
    if (walk.rules.skip_quoted) {
      trip.masked.assign(translated);
      QuoteState state;
      mask_quoted(trip.masked.data(), trip.masked.size(), state, nullptr, true);
      text.match = trip.masked;
    }
  } else {
    const bool convert = walk.settings.convert_charset;
    text.replacement_map = convert ? &pc_to_sheet : nullptr;
    text.match_map = convert ? &sheet_to_pc : nullptr;
    text.case_rule = label_case_rule(walk.settings, walk.rules);
    text.match = label_match(translated, walk.settings, walk.rules, trip.masked);
  }
  trip.back.clear();
  substitute_span(trip.run.backward->search, trip.scratch, text, 0, false, trip.back);
  return trip.back;
}

// Bytes as shown: version-4 labels in the PC code page, as keyswap lists
// them, and a line without its line end.
std::string shown(const InputWalk& walk, std::string_view bytes) {
  if (walk.text_file) {
    if (bytes.ends_with('\n')) bytes.remove_suffix(1);
    if (bytes.ends_with('\r')) bytes.remove_suffix(1);
  }
  std::string text(bytes);
  if (!walk.text_file && walk.settings.convert_charset) {
    translate_text(sheet_to_pc, bytes, text);
  }
  return text;
}

void write_lost(std::FILE* out, const RoundtripRun& run, const std::string& file,
                const std::string& place, const LostText& lost) {
  const std::string lines =
      run.tsv ? tsv_field(file) + "\t" + place + "\t" + tsv_field(lost.original) + "\t" +
                    tsv_field(lost.translation) + "\t" + tsv_field(lost.way_back) + "\n"
              : localized_format(
                    "%1$s: %2$s\n  original:    %3$s\n  translation: %4$s\n  way back:  "
                    "  %5$s\n",
                    {run.names != nullptr ? shown_line(*run.names, file) : file, place,
                     lost.original, lost.translation, lost.way_back});
  std::fwrite(lines.data(), 1, lines.size(), out);
}

// A text as shown, decoded for the reader when the run says how.
std::string shown(const RoundtripWalk& trip, std::string_view bytes) {
  std::string text = shown(trip.walk, bytes);
  const bool worksheet_v4 = !trip.walk.text_file && trip.walk.settings.convert_charset;
  const ShownText* reader = worksheet_v4 ? trip.run.worksheet : trip.run.text;
  return reader != nullptr ? shown_line(*reader, text) : text;
}

LostText lost_text(RoundtripWalk& trip, std::uint64_t number, std::string_view original,
                   std::string_view translation, std::string_view back) {
  return LostText{number, shown(trip, original), shown(trip, translation), shown(trip, back)};
}

// A text file's lines, gathered whole from the walk's pieces, each written
// as soon as it is known not to come back.
void trip_lines(std::FILE* out, RoundtripWalk& trip, RoundtripCounts& counts) {
  std::string original;
  std::string translation;
  walk_input(trip.walk, trip.run.forward->search, [&](const TranslatedText& text) {
    original.append(text.before);
    translation.append(text.after);
    if (!text.complete) return;
    ++counts.lines;
    const std::string_view back = way_back(trip, translation);
    if (!came_back(original, back, trip.run.rules.keep_case)) {
      ++counts.lost;
      write_lost(out, trip.run, trip.walk.name,
                 localized_format("line %s", {std::to_string(text.number + 1)}),
                 lost_text(trip, text.number, original, translation, back));
    }
    original.clear();
    translation.clear();
  });
}

// A worksheet's labels: those that do not come back are gathered first, as
// their records and cells come from a second pass over the headers.
void trip_labels(std::FILE* out, RoundtripWalk& trip, RoundtripCounts& counts) {
  std::vector<LostText> lost;
  walk_input(trip.walk, trip.run.forward->search, [&](const TranslatedText& text) {
    ++counts.labels;
    // A label with no text to translate (readable 0) is written as it was
    // both ways.
    if (text.readable == 0) return;
    const std::string_view back = way_back(trip, text.after);
    if (came_back(text.before, back, trip.run.rules.keep_case)) return;
    lost.push_back(lost_text(trip, text.number, text.before, text.after, back));
  });
  if (!trip.walk.fault.empty()) return;
  std::vector<LabelPlace> places;
  if (!lost.empty()) {
    std::vector<std::uint64_t> ordinals;
    ordinals.reserve(lost.size());
    for (const LostText& one : lost) ordinals.push_back(one.number);
    places = label_places(trip.walk.in.get(), trip.walk.settings.label_record_type, ordinals);
  }
  for (std::size_t i = 0; i < lost.size(); ++i) {
    write_lost(out, trip.run, trip.walk.name,
               label_place_text(i < places.size() ? places[i] : LabelPlace{}), lost[i]);
  }
  counts.lost += lost.size();
}

}  // namespace

bool came_back(std::string_view original, std::string_view way_back, bool keep_case) {
  if (keep_case || original.size() != way_back.size()) return original == way_back;
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (ascii_lower(static_cast<unsigned char>(original[i])) !=
        ascii_lower(static_cast<unsigned char>(way_back[i]))) {
      return false;
    }
  }
  return true;
}

RoundtripCounts write_roundtrip(std::FILE* out, const RoundtripRun& run,
                                const std::vector<std::string>& inputs) {
  RoundtripCounts counts;
  if (run.tsv) std::fputs("file\tplace\toriginal\ttranslation\tway_back\n", out);
  for (const std::string& input : inputs) {
    RoundtripWalk trip{run, {}, {}, {}, {}};
    trip.walk.rules = run.rules;
    std::string fault = open_input_walk(input, trip.walk);
    if (fault.empty()) {
      if (trip.walk.text_file) {
        trip_lines(out, trip, counts);
      } else {
        trip_labels(out, trip, counts);
      }
      fault = trip.walk.fault;
    }
    if (!fault.empty()) {
      write_diagnostic(trip.walk.name, fault);
      counts.file_failed = true;
    }
  }
  if (!run.tsv) {
    const char* format = counts.lines == 0 ? localized("%s of %s labels do not come back")
                         : counts.labels == 0
                             ? localized("%s of %s lines do not come back")
                             : localized("%s of %s labels and lines do not come back");
    const std::uint64_t texts = counts.labels + counts.lines;
    const std::string line =
        fill_format(format, {std::to_string(counts.lost), std::to_string(texts)}) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return counts;
}

}  // namespace keyswap
