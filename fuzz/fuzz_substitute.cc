// Dictionary reading and substitution against straightforward models.
//
// Input: one control byte, then a from dictionary, a to dictionary and a
// text, separated by SEPARATOR (missing parts are empty). Both dictionaries
// are read through load_dictionary from streams; the entries must be what a
// plain line split gives, and every way the command substitutes (a whole
// text, a text streamed in pieces as the text mode does, a label matched in
// the PC code page and copied from the worksheet set) must agree with the
// per-entry search kept in the tests. Any difference is a crash.
//
// Control byte: bits 0-1 choose the search: 0 the one the dictionary gets,
// 1 the byte automaton's trie instead of its complete table (as a dictionary
// too large for the table gets), 2 and 3 the search over tokens; bits 2-7
// give the size of the pieces of the streamed run (1 to 64 bytes).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "dictionary/dictionary.h"
#include "search/reference_substitute.h"
#include "search/substitute.h"
#include "worksheet/charset.h"

namespace keyswap::fuzzing {
namespace {

constexpr std::string_view SEPARATOR = "\x1F\x1F";

std::string_view take_part(std::string_view& rest) {
  std::size_t at = rest.find(SEPARATOR);
  std::string_view part = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + SEPARATOR.size());
  return part;
}

// The lines of a dictionary file: everything from a 0x1A on is not text, a
// line ends at LF, a CR directly before that LF is dropped, a last line
// without a line end is still a line, and an entry's text ends at its first
// NUL.
std::vector<std::string> model_lines(std::string_view file) {
  file = file.substr(0, file.find('\x1A'));
  std::vector<std::string> lines;
  while (!file.empty()) {
    std::size_t lf = file.find('\n');
    std::string line(file.substr(0, lf));
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.pop_back();
    line.resize(std::min(line.size(), line.find('\0')));
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    file.remove_prefix(lf + 1);
  }
  return lines;
}

// Line n of the from dictionary pairs with line n of the to dictionary; an
// empty to-line stands for the from-line as written; a keyword with no
// to-line keeps its occurrences. List order: longest first, stable.
std::vector<KeywordPair> model_entries(std::string_view from_file, std::string_view to_file) {
  std::vector<std::string> from = model_lines(from_file);
  std::vector<std::string> to = model_lines(to_file);
  std::vector<KeywordPair> entries;
  for (std::size_t i = 0; i < from.size(); ++i) {
    KeywordPair entry;
    entry.keeps_occurrence = i >= to.size();
    if (!entry.keeps_occurrence) entry.to_word = to[i].empty() ? from[i] : to[i];
    entry.from_word = from[i];
    for (char& c : entry.from_word)
      c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    entries.push_back(entry);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const KeywordPair& a, const KeywordPair& b) {
    return a.from_word.size() > b.from_word.size();
  });
  return entries;
}

bool same_entries(const std::vector<DictEntry>& a, const std::vector<KeywordPair>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const DictEntry& x, const KeywordPair& y) {
                      return x.from_word == y.from_word && x.to_word == y.to_word &&
                             x.keeps_occurrence == y.keeps_occurrence;
                    });
}

// The text presented piece by piece, the way the text mode streams a file:
// each call translates what can be decided, and the undecided rest is
// presented again, one byte of context before it, with the next piece.
std::string streamed(const SearchEngine& search, std::string_view text, std::size_t piece) {
  SearchScratch scratch;
  std::string window;
  std::string out;
  std::size_t begin = 0;
  std::size_t fed = 0;
  for (;;) {
    std::size_t take = std::min(piece, text.size() - fed);
    window.append(text.substr(fed, take));
    fed += take;
    bool more = fed < text.size();
    std::size_t stop = substitute_span(search, scratch, SubstitutionText{window, window, nullptr},
                                       begin, more, out);
    if (!more) return out;
    if (stop < begin || stop > window.size()) finding("streamed stop outside the window");
    std::size_t context = stop > 0 ? stop - 1 : 0;
    window.erase(0, context);
    begin = stop - context;
  }
}

}  // namespace
}  // namespace keyswap::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keyswap;
  using namespace keyswap::fuzzing;
  if (size == 0) return 0;
  const unsigned control = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view from_file = take_part(rest);
  std::string_view to_file = take_part(rest);
  std::string_view text = rest;

  FilePtr from = stream_over(from_file);
  FilePtr to = stream_over(to_file);
  if (!from || !to) return 0;
  Dictionary dictionary;
  load_dictionary(dictionary, from.get(), to.get());
  if (!same_entries(dictionary.entries, model_entries(from_file, to_file))) {
    finding("dictionary entries differ from the line model");
  }
  constexpr std::array<EngineChoice, 4> ENGINES = {EngineChoice::measured, EngineChoice::bytes_trie,
                                                   EngineChoice::tokens, EngineChoice::bytes_wide};
  const SearchEngine search = build_search(dictionary, ENGINES[control & 3]).search;
  SearchScratch scratch;

  const std::string expected = testing::reference_substitute(dictionary.entries, text);
  std::string whole;
  substitute_span(search, scratch, SubstitutionText{text, text, nullptr}, 0, false, whole);
  if (whole != expected) finding("a whole text's substitution differs from the reference");

  if (streamed(search, text, (control >> 2) + 1) != expected) {
    finding("streamed substitution differs from the reference");
  }

  std::string match(text);
  for (char& c : match)
    c = static_cast<char>(translate_char(&sheet_to_pc, static_cast<unsigned char>(c)));
  std::string label;
  substitute_span(search, scratch, SubstitutionText{match, text, &pc_to_sheet}, 0, false, label);
  if (label != testing::reference_substitute(dictionary.entries, match, text, &pc_to_sheet)) {
    finding("label substitution differs from the reference");
  }
  free_dictionary(dictionary);
  return 0;
}
