#include "search/reference_substitute.h"

#include <optional>

namespace keyswap::testing {

namespace {

std::optional<std::size_t> find_keyword(const std::string& working, const DictEntry& entry,
                                        std::size_t position) {
  if (entry.from_word.empty()) return std::nullopt;
  for (std::size_t at = working.find(entry.from_word, position); at != std::string::npos;
       at = working.find(entry.from_word, at + 1)) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(working[i]); };
    bool start_ok = at == 0 || !is_alphanumeric(byte(at)) || !is_alphanumeric(byte(at - 1));
    std::size_t after = at + entry.from_word.size();
    bool end_ok = after >= working.size() || !is_alphanumeric(byte(after));
    if (start_ok && end_ok) return at;
  }
  return std::nullopt;
}

}  // namespace

std::string reference_substitute(const std::vector<DictEntry>& list_order, std::string_view match,
                                 std::string_view source, const ByteMap* replacement_map) {
  std::string working(match);
  for (char& c : working) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
  std::string out;
  std::size_t position = 0;
  while (position < working.size()) {
    std::optional<std::size_t> chosen;
    const DictEntry* chosen_entry = nullptr;
    for (const DictEntry& entry : list_order) {
      std::optional<std::size_t> at = find_keyword(working, entry, position);
      if (at && (!chosen || *at < *chosen)) {
        chosen = at;
        chosen_entry = &entry;
        if (*at == position) break;
      }
    }
    if (!chosen) break;
    out.append(source.substr(position, *chosen - position));
    std::size_t length = chosen_entry->from_word.size();
    if (chosen_entry->keeps_occurrence) {
      out.append(source.substr(*chosen, length));
    } else {
      for (char c : chosen_entry->to_word) {
        out += replacement_map != nullptr
                   ? static_cast<char>((*replacement_map)[static_cast<unsigned char>(c)])
                   : c;
      }
    }
    position = *chosen + length;
  }
  if (position < source.size()) out.append(source.substr(position));
  return out;
}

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
    std::size_t context = stop > 0 ? stop - 1 : 0;
    window.erase(0, context);
    begin = stop - context;
  }
  return out;
}

void substitute_whole(const SearchEngine& search, std::string& text) {
  SearchScratch scratch;
  std::string out;
  out.reserve(text.size());
  substitute_span(search, scratch, SubstitutionText{text, text, nullptr}, 0, false, out);
  text = std::move(out);
}

}  // namespace keyswap::testing
