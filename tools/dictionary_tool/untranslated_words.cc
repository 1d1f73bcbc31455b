#include "dictionary_tool/untranslated_words.h"

#include <algorithm>
#include <unordered_map>

#include "dictionary_tool/input_files.h"
#include "dictionary_tool/input_walk.h"
#include "dictionary_tool/shown_text.h"
#include "worksheet/charset.h"

namespace keyswap {

namespace {

struct Gathered {
  UntranslatedWords result;
  std::unordered_map<std::string, std::size_t> index;  // word → its place in result.words
  WordCounts text_words;  // the words of the text being gathered, formed
};

// A context whose place is known only once the worksheet's headers have
// been read again.
struct PendingPlace {
  std::size_t word = 0;
  std::size_t context = 0;
  std::uint64_t label = 0;
};

// The slots a text's table starts with: a label holds a few words, and
// the table grows as it does for more.
constexpr std::size_t TEXT_TABLE_SIZE = 16;

// Empties the counts of one text for the next, keeping the table's
// memory: a table made anew for each of a million labels costs more, and
// leaves the heap in pieces. A small table (a power of two, as the table
// must be) is cleared and read in a fraction of the time of a full one.
void empty_counts(WordCounts& counts) { clear_counts(counts, TEXT_TABLE_SIZE); }

// A text shown in UTF-8, cut at LONGEST_CONTEXT bytes of the file; a text
// file's line without its line end.
std::string context_text(const ShownText& shown, std::string_view bytes, bool sheet_text) {
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.remove_suffix(1);
  const bool cut = bytes.size() > LONGEST_CONTEXT;
  if (cut) bytes = bytes.substr(0, LONGEST_CONTEXT);
  std::string shown_bytes;
  if (sheet_text) {
    translate_text(sheet_to_pc, bytes, shown_bytes);
    bytes = shown_bytes;
  }
  std::string text = shown_line(shown, bytes);
  if (cut) text += "...";
  return text;
}

// Adds the words counted in `scratch` for one text to what is gathered,
// the text as their context while they have fewer than CONTEXTS_PER_WORD.
void gather_text(Gathered& gathered, Coverage& scratch, const InputWalk& walk,
                 const TranslatedText& text, const ShownText& shown, const ShownText& names,
                 std::vector<PendingPlace>& pending) {
  WordCounts& words = gathered.text_words;
  add_file_words(scratch, words);
  flush_words(words);
  if (words.used == 0) return;
  std::string shown_context;
  for (auto& [word, count] : words_by_frequency(words)) {
    auto [found, added] = gathered.index.try_emplace(word, gathered.result.words.size());
    if (added) gathered.result.words.push_back(UntranslatedWord{word, 0, {}});
    UntranslatedWord& entry = gathered.result.words[found->second];
    entry.count += count;
    if (entry.contexts.size() >= CONTEXTS_PER_WORD) continue;
    if (shown_context.empty()) shown_context = context_text(shown, text.before, scratch.sheet_text);
    WordContext context{shown_line(names, walk.name), "", shown_context};
    if (walk.text_file) {
      context.place = "line " + std::to_string(text.number + 1);
    } else {
      pending.push_back(PendingPlace{found->second, entry.contexts.size(), text.number});
    }
    entry.contexts.push_back(std::move(context));
  }
  empty_counts(words);
}

// Names each worksheet context's record and cell.
void place_contexts(Gathered& gathered, InputWalk& walk, const std::vector<PendingPlace>& pending) {
  if (pending.empty()) return;
  std::vector<std::uint64_t> ordinals;
  for (const PendingPlace& at : pending) {
    if (ordinals.empty() || ordinals.back() != at.label) ordinals.push_back(at.label);
  }
  const std::vector<LabelPlace> places =
      label_places(walk.in.get(), walk.settings.label_record_type, ordinals);
  std::size_t next = 0;
  for (const PendingPlace& at : pending) {
    while (next < ordinals.size() && ordinals[next] != at.label) ++next;
    if (next >= places.size()) break;
    const LabelPlace& place = places[next];
    gathered.result.words[at.word].contexts[at.context].place =
        place.has_cell ? "cell " + cell_name(place) : "record " + std::to_string(place.record);
  }
}

void gather_input(Gathered& gathered, Coverage& scratch, NumberedDictionary& numbered,
                  const std::string& argument, const TranslationRules& rules) {
  InputWalk walk;
  walk.rules = rules;
  std::string fault = open_input_walk(argument, walk);
  if (!fault.empty()) {
    gathered.result.faults.push_back(input_file_name(argument) + ": " + fault);
    return;
  }
  // The file's text is read as coverage reads it: a version-4
  // worksheet's in PC code page 850, other files' in the one named.
  const bool worksheet_v4 = !walk.text_file && walk.settings.convert_charset;
  scratch.sheet_text = worksheet_v4;
  scratch.letters = worksheet_v4                            ? &scratch.worksheet_letters
                    : scratch.pages.other != CodePage::none ? &scratch.other_letters
                                                            : nullptr;
  ShownText shown = shown_text(worksheet_v4 ? CodePage::cp850 : scratch.pages.other, "UTF-8");
  shown.double_backslash = false;
  ShownText names = shown_text(CodePage::none, "UTF-8");
  names.double_backslash = false;
  std::vector<PendingPlace> pending;
  TranslatedText text;
  while (next_translated_text(walk, numbered.search, text)) {
    count_uncovered_words(scratch, numbered.dictionary, text);
    gather_text(gathered, scratch, walk, text, shown, names, pending);
  }
  if (!walk.fault.empty()) {
    gathered.result.faults.push_back(walk.name + ": " + walk.fault);
  } else if (!walk.text_file) {
    place_contexts(gathered, walk, pending);
  }
}

}  // namespace

UntranslatedWords untranslated_words(NumberedDictionary& numbered,
                                     const std::vector<std::string>& inputs,
                                     const TranslationRules& rules, CoveragePages pages) {
  Gathered gathered;
  Coverage scratch = start_coverage(numbered, pages);
  empty_counts(scratch.file_words);
  for (const std::string& input : inputs) {
    gather_input(gathered, scratch, numbered, input, rules);
  }
  std::vector<UntranslatedWord>& words = gathered.result.words;
  std::stable_sort(words.begin(), words.end(),
                   [](const UntranslatedWord& a, const UntranslatedWord& b) {
                     return a.count != b.count ? a.count > b.count : a.word < b.word;
                   });
  return std::move(gathered.result);
}

}  // namespace keyswap
