#include "dictionary/dictionary.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "dictionary/ascii.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "platform/text_reader.h"

namespace keyswap {

namespace {

// Reads one dictionary line. Its text ends at the line end or at a NUL
// byte, whichever comes first: entries are NUL-terminated texts, and what
// follows a NUL on the same line is not part of them, so it is not kept.
LineRead read_line_or_fail(TextReader& reader, std::string& line) {
  LineRead result = read_text_line_to_nul(reader, line);
  if (result == LineRead::error) {
    fatal_error_about(FILE_READ_ERROR, file_failure("read", reader.role, reader.name),
                      system_reason(reader.error));
  }
  return result;
}

void lowercase(std::string& text) {
  for (char& c : text) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
}

void lay_out_to_words(Dictionary& dictionary) {
  std::size_t total = 0;
  for (const DictEntry& entry : dictionary.entries) total += entry.to_word.size();
  dictionary.to_text.clear();
  dictionary.to_text.reserve(total + COPY_BLOCK);
  dictionary.to_spans.clear();
  dictionary.to_spans.reserve(dictionary.entries.size());
  for (const DictEntry& entry : dictionary.entries) {
    const std::size_t offset =
        entry.keeps_occurrence ? ToWordSpan::KEEPS_OCCURRENCE : dictionary.to_text.size();
    dictionary.to_spans.push_back(ToWordSpan{offset, entry.to_word.size()});
    dictionary.to_text += entry.to_word;
  }
  dictionary.to_text.append(COPY_BLOCK, '\0');
}

}  // namespace

bool read_dict_entry(TextReader& from, TextReader& to, DictEntry& entry) {
  std::string from_line;
  if (read_line_or_fail(from, from_line) == LineRead::end) return false;
  std::string to_line;
  // Once the to dictionary has ended, every further keyword has no line.
  entry.keeps_occurrence = read_line_or_fail(to, to_line) == LineRead::end;
  // An empty to-line stands for the keyword exactly as the from dictionary
  // writes it.
  if (entry.keeps_occurrence) {
    entry.to_word.clear();
  } else {
    entry.to_word = to_line.empty() ? from_line : std::move(to_line);
  }
  lowercase(from_line);
  entry.from_word = std::move(from_line);
  return true;
}

void build_dictionary(Dictionary& dictionary, std::vector<DictEntry> entries) {
  // A stable sort keeps equal lengths in dictionary-line order.
  std::stable_sort(entries.begin(), entries.end(), [](const DictEntry& a, const DictEntry& b) {
    return a.from_word.size() > b.from_word.size();
  });
  dictionary.entries = std::move(entries);
  lay_out_to_words(dictionary);
}

void load_dictionary(Dictionary& dictionary, TextReader& from, TextReader& to) {
  free_dictionary(dictionary);
  try {
    std::vector<DictEntry> entries;
    DictEntry entry;
    while (read_dict_entry(from, to, entry)) entries.push_back(std::move(entry));
    build_dictionary(dictionary, std::move(entries));
  } catch (const std::bad_alloc&) {
    fatal_error_about(ENTRY_ALLOCATION_FAILURE, "the dictionary does not fit in memory");
  }
}

void load_dictionary(Dictionary& dictionary, std::FILE* from, std::FILE* to) {
  TextReader from_reader = make_text_reader(from);
  TextReader to_reader = make_text_reader(to);
  load_dictionary(dictionary, from_reader, to_reader);
}

void free_dictionary(Dictionary& dictionary) {
  dictionary.entries = {};
  dictionary.to_text = {};
  dictionary.to_spans = {};
}

}  // namespace keyswap
