#include "dictionary_tool/numbered_dictionary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <string_view>

#include "dictionary_tool/input_files.h"
#include "platform/text_reader.h"

namespace keyswap {

namespace {

// Enough of a file to tell text from other binary data.
constexpr std::size_t HEAD_SIZE = 1 << 16;

// Text has few control bytes besides tabs and line ends; a stray NUL or CR
// is a finding of `check`, a file made of them is not text at all.
bool looks_binary(std::string_view head) {
  std::size_t control = 0;
  for (char c : head) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') ++control;
  }
  return control >= 4 && control * 20 > head.size();
}

}  // namespace

std::string dictionary_bytes_fault(std::string& bytes) {
  FilePtr stream = memory_stream(bytes);
  if (!stream) return std::string("cannot be read: ") + std::strerror(errno);
  TextReader reader = make_text_reader(stream.get());
  // The very test keyswap makes before it loads a dictionary, and its words.
  if (starts_with_two_nuls(reader)) return "looks like a worksheet, not a dictionary";
  if (looks_binary(std::string_view(bytes).substr(0, HEAD_SIZE))) {
    return "is a binary file, not a dictionary";
  }
  return "";
}

std::string read_dictionary_file(const char* name, std::string& bytes) {
  std::string reason = read_whole_file(name, bytes);
  if (reason.empty()) reason = dictionary_bytes_fault(bytes);
  return reason;
}

void load_numbered_dictionary(NumberedDictionary& numbered, std::FILE* from, std::FILE* to) {
  TextReader from_reader = make_text_reader(from);
  TextReader to_reader = make_text_reader(to);
  std::vector<DictEntry> entries;
  DictEntry entry;
  while (read_dict_entry(from_reader, to_reader, entry)) entries.push_back(std::move(entry));
  // build_dictionary orders the entries by a stable sort on keyword length,
  // longest first; the same sort of the line numbers follows them.
  std::vector<std::size_t> lines(entries.size());
  std::iota(lines.begin(), lines.end(), std::size_t{1});
  std::stable_sort(lines.begin(), lines.end(), [&entries](std::size_t a, std::size_t b) {
    return entries[a - 1].from_word.size() > entries[b - 1].from_word.size();
  });
  build_dictionary(numbered.dictionary, std::move(entries));
  build_search(numbered.search, numbered.dictionary);
  numbered.line_of_entry = std::move(lines);
}

}  // namespace keyswap
