/*
 * Computes the expected translation by brute force, and feeds the real engine in ways a caller
 * would. reference_substitute lowers a copy of the match text, marks the bytes hidden by quotes,
 * then repeatedly asks find_keyword for each entry's next occurrence and takes the earliest.
 * Positions found in the match text index the source text too, so both must have the same length.
 * The last two functions call substitute_span instead, piece by piece or on a whole text.
 */
#include "search/reference_substitute.h"

#include <algorithm>
#include <optional>

namespace keyswap::testing {

namespace {

// Which bytes of `match` the quote rule hides: each quote and every byte
// between a pair of them.
std::vector<bool> hidden_bytes(std::string_view match, bool skip_quoted, bool lines) {
  // For a"b"c the result is 0,1,1,1,0: both quotes and the b. A quote that is never closed hides
  // everything after it.
  std::vector<bool> hidden(match.size(), false);
  if (!skip_quoted) return hidden;
  bool open = false;
  for (std::size_t i = 0; i < match.size(); ++i) {
    // The line end resets the state and itself stays visible, so an open quote cannot reach the
    // next line.
    if (lines && match[i] == '\n') {
      open = false;
    } else if (match[i] == '"') {
      hidden[i] = true;
      open = !open;
    } else {
      hidden[i] = open;
    }
  }
  return hidden;
}

std::optional<std::size_t> find_keyword(const std::string& working, const std::vector<bool>& hidden,
                                        const DictEntry& entry, std::size_t position) {
  // An empty keyword would be found at every position with length 0, and the caller's position
  // would never advance.
  if (entry.from_word.empty()) return std::nullopt;
  for (std::size_t at = working.find(entry.from_word, position); at != std::string::npos;
       at = working.find(entry.from_word, at + 1)) {
    // A hidden byte counts as no word byte, so a quote or quoted letter next to an occurrence acts
    // as a boundary.
    auto word_byte = [&](std::size_t i) {
      return !hidden[i] && is_alphanumeric(static_cast<unsigned char>(working[i]));
    };
    std::size_t after = at + entry.from_word.size();
    bool covers_hidden = std::find(hidden.begin() + static_cast<std::ptrdiff_t>(at),
                                   hidden.begin() + static_cast<std::ptrdiff_t>(after),
                                   true) != hidden.begin() + static_cast<std::ptrdiff_t>(after);
    // The start passes if either side of it is no word byte, so "{if" matches right after a letter
    // while "if" does not. The byte before is examined even when it lies before the search
    // position, in text already translated.
    bool start_ok = at == 0 || !word_byte(at) || !word_byte(at - 1);
    // Only the byte after counts here, whatever the keyword ends with: "{" is refused in "{a" but
    // accepted in "a{".
    bool end_ok = after >= working.size() || !word_byte(after);
    if (!covers_hidden && start_ok && end_ok) return at;
  }
  return std::nullopt;
}

bool is_small(char c) { return c >= 'a' && c <= 'z'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// `replacement` in the case of `occurrence`.
void take_case(std::string_view occurrence, std::string& replacement) {
  std::string letters;
  for (char c : occurrence) {
    if (is_small(c) || is_capital(c)) letters += c;
  }
  if (letters.empty()) return;
  const bool no_small = std::none_of(letters.begin(), letters.end(), is_small);
  // For a single letter all_of runs over nothing and is true, so "A" counts as capitalised.
  const bool capitalised =
      is_capital(letters[0]) && std::all_of(letters.begin() + 1, letters.end(), is_small);
  // More than one letter is required: "TOTAL" turns "summe" into "SUMME", but "A" turns "ein" into
  // "Ein", not "EIN".
  if (letters.size() > 1 && no_small) {
    for (char& c : replacement) {
      if (is_small(c)) c = static_cast<char>(c - 'a' + 'A');
    }
  } else if (capitalised) {
    // The replacement's first letter becomes a capital; the rest stays.
    auto first = std::find_if(replacement.begin(), replacement.end(),
                              [](char c) { return is_small(c) || is_capital(c); });
    // Bytes before the first letter are skipped, so "(summe)" becomes "(Summe)"; a replacement
    // without letters is left alone.
    if (first != replacement.end() && is_small(*first))
      *first = static_cast<char>(*first - 'a' + 'A');
  }
}

}  // namespace

std::string reference_substitute(const std::vector<DictEntry>& list_order, std::string_view match,
                                 std::string_view source, const ByteMap* replacement_map) {
  return reference_substitute(list_order, match, source, replacement_map, TranslationRules{},
                              false);
}

std::string reference_substitute(const std::vector<DictEntry>& list_order, std::string_view match,
                                 std::string_view source, const ByteMap* replacement_map,
                                 TranslationRules rules, bool lines) {
  std::string working(match);
  for (char& c : working) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
  const std::vector<bool> hidden = hidden_bytes(match, rules.skip_quoted, lines);
  std::string out;
  std::size_t position = 0;
  while (position < working.size()) {
    std::optional<std::size_t> chosen;
    const DictEntry* chosen_entry = nullptr;
    for (const DictEntry& entry : list_order) {
      std::optional<std::size_t> at = find_keyword(working, hidden, entry, position);
      // Strictly less, so at equal positions the entry earlier in the list keeps its place.
      if (at && (!chosen || *at < *chosen)) {
        chosen = at;
        chosen_entry = &entry;
        // No later entry can start before the current position, and a tie would go to this one
        // anyway.
        if (*at == position) break;
      }
    }
    if (!chosen) break;
    out.append(source.substr(position, *chosen - position));
    std::size_t length = chosen_entry->from_word.size();
    if (chosen_entry->keeps_occurrence) {
      out.append(source.substr(*chosen, length));
    } else {
      std::string replacement;
      for (char c : chosen_entry->to_word) {
        replacement += replacement_map != nullptr
                           ? static_cast<char>((*replacement_map)[static_cast<unsigned char>(c)])
                           : c;
      }
      // Runs after the map, so letters are judged and changed as they will be output.
      if (rules.keep_case) take_case(source.substr(*chosen, length), replacement);
      out += replacement;
    }
    // Continues behind the occurrence in the match text, so inserted replacements are never
    // searched.
    position = *chosen + length;
  }
  if (position < source.size()) out.append(source.substr(position));
  return out;
}

// `piece` must be at least 1, or `fed` never advances. `out` collects the results of successive
// calls, and the engine's stop says how far each one got.
std::string substitute_in_pieces(const SearchEngine& search, const std::string& text,
                                 std::size_t piece) {
  SearchScratch scratch;
  std::string out;
  std::string window;
  std::size_t begin = 0;
  std::size_t fed = 0;
  while (fed < text.size()) {
    window += text.substr(fed, piece);
    fed += piece;
    bool more = fed < text.size();
    std::size_t stop = substitute_span(search, scratch, SubstitutionText{window, window, nullptr},
                                       begin, more, out);
    // One byte before the stop is kept for the boundary test at the next start: a stop at 5 drops
    // four bytes and resumes at 1.
    std::size_t context = stop > 0 ? stop - 1 : 0;
    window.erase(0, context);
    begin = stop - context;
  }
  return out;
}

// The views point into `text`, so the result is built separately and moved in only after the call.
void substitute_whole(const SearchEngine& search, std::string& text) {
  SearchScratch scratch;
  std::string out;
  out.reserve(text.size());
  substitute_span(search, scratch, SubstitutionText{text, text, nullptr}, 0, false, out);
  text = std::move(out);
}

}  // namespace keyswap::testing
