#include "dictionary_tool/numbered_dictionary.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "fatal/run_failure.h"
#include "platform/text_reader.h"

namespace keyswap {

namespace {

// The first `count` lines of the from dictionary, read as the keywords were
// read but not lowercased.
std::vector<std::string> written_lines(std::FILE* from_again, std::size_t count) {
  TextReader reader = make_text_reader(from_again);
  std::vector<std::string> lines;
  lines.reserve(count);
  std::string line;
  while (lines.size() < count && read_text_line_to_nul(reader, line) == LineRead::line) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string_view keyword_as_written(const NumberedDictionary& numbered, std::size_t entry) {
  const std::size_t line = numbered.line_of_entry[entry];
  if (line - 1 < numbered.written_keywords.size()) return numbered.written_keywords[line - 1];
  return numbered.dictionary.entries[entry].from_word;
}

void load_numbered_dictionary(NumberedDictionary& numbered, std::FILE* from, std::FILE* to,
                              std::FILE* from_again) {
  TextReader from_reader = make_text_reader(from);
  TextReader to_reader = make_text_reader(to);
  std::vector<KeywordPair> entries;
  KeywordPair entry;
  while (read_dict_entry(from_reader, to_reader, entry)) entries.push_back(std::move(entry));
  // build_dictionary orders the entries by a stable sort on keyword length,
  // longest first; the same sort of the line numbers follows them.
  std::vector<std::size_t> lines(entries.size());
  std::iota(lines.begin(), lines.end(), std::size_t{1});
  std::stable_sort(lines.begin(), lines.end(), [&entries](std::size_t a, std::size_t b) {
    return entries[a - 1].from_word.size() > entries[b - 1].from_word.size();
  });
  build_dictionary(numbered.dictionary, entries);
  SearchBuild built = build_search(numbered.dictionary);
  if (built.failure) raise_failure(std::move(*built.failure));
  numbered.search = std::move(built.search);
  numbered.line_of_entry = std::move(lines);
  if (from_again != nullptr) numbered.written_keywords = written_lines(from_again, entries.size());
}

}  // namespace keyswap
