#include "dictionary/dictionary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <numeric>
#include <string_view>

#include "dictionary/ascii.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "fatal/run_failure.h"
#include "i18n/localized.h"
#include "platform/memory_hints.h"
#include "platform/text_reader.h"

namespace keyswap {

namespace {

// Dictionary lines are read with read_text_line_to_nul: a line's text ends
// at the line end or at a NUL byte, whichever comes first, since entries
// are NUL-terminated texts and what follows a NUL on the same line is not
// part of them. A read failure raises "File Read Error".
[[noreturn, gnu::cold, gnu::noinline]] void fail_to_read(const TextReader& reader) {
  raise_failure_about(FILE_READ_ERROR, file_failure("read", reader.role, reader.name),
                      system_reason(reader.error));
}

LineRead read_line_or_fail(TextReader& reader, std::string& line) {
  const LineRead result = read_text_line_to_nul(reader, line);
  if (result == LineRead::error) fail_to_read(reader);
  return result;
}

LineRead append_line_or_fail(TextReader& reader, std::string& text) {
  const LineRead result = append_text_line_to_nul(reader, text);
  if (result == LineRead::error) fail_to_read(reader);
  return result;
}

// Keywords up to this long are put in order by counting them per length,
// which takes a counter per length; longer ones by a sort.
constexpr std::size_t COUNTING_SORT_LONGEST = 4096;

// Without a branch per byte, so that the compiler makes it a vector loop.
void lowercase(std::string& text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool upper = static_cast<unsigned char>(byte - 'A') < 26;
    c = static_cast<char>(byte + (upper ? 'a' - 'A' : 0));
  }
}

// Hands `place(line, list_place)` every line of `count` given in
// dictionary-line order, with its place in list order by their keywords'
// lengths: longest first, equal lengths in their line order. Counted per
// length, the lines are visited in line order, so that what each reads of
// its line comes in order and what it writes in its place goes to one
// stream per length.
template <typename LengthOf, typename Place>
void place_in_list_order(std::size_t count, LengthOf length_of, Place place) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < count; ++i) longest = std::max(longest, length_of(i));
  if (longest > COUNTING_SORT_LONGEST) {
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return length_of(a) > length_of(b); });
    for (std::size_t i = 0; i < count; ++i) place(order[i], i);
    return;
  }
  // Each line is placed once, whatever their number.
  std::vector<std::size_t> next(longest + 2, 0);
  for (std::size_t i = 0; i < count; ++i) ++next[longest - length_of(i) + 1];
  for (std::size_t i = 1; i < next.size(); ++i) next[i] += next[i - 1];
  for (std::size_t i = 0; i < count; ++i) place(i, next[longest - length_of(i)]++);
}

// Per list place, the line it comes from.
template <typename LengthOf>
std::vector<std::uint32_t> list_order(std::size_t count, LengthOf length_of) {
  std::vector<std::uint32_t> order(count);
  place_in_list_order(count, length_of, [&](std::size_t line, std::size_t place) {
    order[place] = static_cast<std::uint32_t>(line);
  });
  return order;
}

// A text of a dictionary that would not fit its 32-bit spans.
void check_text_size(std::size_t bytes) {
  if (bytes > LONGEST_DICTIONARY_TEXT) throw std::bad_alloc();
}

// Lays out the replacement of the entry in list place `place`, after those
// of every entry before it.
void lay_out_to_word(Dictionary& dictionary, std::size_t place, std::string_view to_word,
                     bool keeps_occurrence) {
  const std::uint32_t offset = keeps_occurrence
                                   ? ToWordSpan::KEEPS_OCCURRENCE
                                   : static_cast<std::uint32_t>(dictionary.to_text.size());
  dictionary.to_spans[place] = ToWordSpan{offset, static_cast<std::uint32_t>(to_word.size())};
  dictionary.to_text += to_word;
}

// Room for `count` entries' replacements, `bytes` in all, and the padding
// after them.
void start_to_words(Dictionary& dictionary, std::size_t count, std::size_t bytes) {
  check_text_size(bytes + COPY_BLOCK);
  dictionary.to_text.clear();
  dictionary.to_text.reserve(bytes + COPY_BLOCK);
  dictionary.to_spans.assign(count, ToWordSpan{});
}

// Ends the replacements with their padding and points each entry at its
// own.
void end_to_words(Dictionary& dictionary) {
  dictionary.to_text.append(COPY_BLOCK, '\0');
  const std::string_view text = dictionary.to_text;
  for (std::size_t place = 0; place < dictionary.entries.size(); ++place) {
    const ToWordSpan span = dictionary.to_spans[place];
    if (span.offset != ToWordSpan::KEEPS_OCCURRENCE) {
      dictionary.entries[place].to_word = text.substr(span.offset, span.length);
    }
  }
}

// The size of a regular file, or 0 when it has none to tell.
std::size_t file_size(std::FILE* file) {
  struct stat status {};
  if (file == nullptr || ::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    return 0;
  }
  return static_cast<std::size_t>(status.st_size);
}

// Where a line of the dictionary's two texts ends, per line as they are
// read: to_spans holds these until the entries are made, in the place of
// a list of its own, since the spans take the same room and are laid out
// only then. Lines from `to_lines` on had no to-line.
struct LineEnds {
  std::size_t to_lines = 0;

  static std::size_t from_end(const Dictionary& dictionary, std::size_t line) {
    return dictionary.to_spans[line].offset;
  }
  static std::size_t to_end(const Dictionary& dictionary, std::size_t line) {
    return dictionary.to_spans[line].length;
  }
  static std::size_t from_begin(const Dictionary& dictionary, std::size_t line) {
    return line == 0 ? 0 : from_end(dictionary, line - 1);
  }
  static std::size_t to_begin(const Dictionary& dictionary, std::size_t line) {
    return line == 0 ? 0 : to_end(dictionary, line - 1);
  }
};

// Reads the lines of both dictionaries in one pass, each straight to the
// end of the dictionary's text for its file: from_text, lowercased once all
// are read, and to_text, the replacements in line order (an entry's span
// says where its own lies). No line buffer, no allocation per entry, and
// no copy: the texts are sized once from the files' sizes where they have
// one (a line holds at most its file's bytes, and lines of a dictionary
// take about eight bytes or more), so that growing them neither copies
// them nor touches fresh pages again.
void read_dictionary_lines(TextReader& from, TextReader& to, Dictionary& dictionary,
                           LineEnds& lines) {
  std::string& from_text = dictionary.from_text;
  std::string& to_text = dictionary.to_text;
  const std::size_t from_size = file_size(from.file);
  from_text.reserve(from_size);
  to_text.reserve(file_size(to.file) + COPY_BLOCK);
  dictionary.to_spans.reserve(from_size / 8);
  // Written once from start to end: where they span huge pages, a fault
  // each 2 MiB instead of each 4 KiB.
  prefer_huge_pages(from_text.data(), from_text.capacity());
  prefer_huge_pages(to_text.data(), to_text.capacity());
  prefer_huge_pages(dictionary.to_spans.data(),
                    dictionary.to_spans.capacity() * sizeof(ToWordSpan));
  bool to_ended = false;
  for (;;) {
    const std::size_t from_begin = from_text.size();
    if (append_line_or_fail(from, from_text) == LineRead::end) break;
    if (!to_ended) {
      const std::size_t to_begin = to_text.size();
      to_ended = append_line_or_fail(to, to_text) == LineRead::end;
      if (!to_ended) ++lines.to_lines;
      // An empty to-line stands for the keyword exactly as the from
      // dictionary writes it.
      if (!to_ended && to_text.size() == to_begin) {
        to_text.append(from_text, from_begin, from_text.size() - from_begin);
      }
    }
    check_text_size(std::max(from_text.size(), to_text.size() + COPY_BLOCK));
    dictionary.to_spans.push_back(ToWordSpan{static_cast<std::uint32_t>(from_text.size()),
                                             static_cast<std::uint32_t>(to_text.size())});
  }
  lowercase(from_text);
}

}  // namespace

bool read_dict_entry(TextReader& from, TextReader& to, KeywordPair& entry) {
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

void build_dictionary(Dictionary& dictionary, const std::vector<KeywordPair>& entries) {
  free_dictionary(dictionary);
  const std::vector<std::uint32_t> order =
      list_order(entries.size(), [&](std::size_t i) { return entries[i].from_word.size(); });
  std::size_t keyword_bytes = 0;
  std::size_t bytes = 0;
  for (const KeywordPair& entry : entries) {
    keyword_bytes += entry.from_word.size();
    bytes += entry.to_word.size();
  }
  check_text_size(keyword_bytes);
  dictionary.from_text.reserve(keyword_bytes);
  for (std::uint32_t line : order) dictionary.from_text += entries[line].from_word;
  dictionary.entries.resize(entries.size());
  start_to_words(dictionary, entries.size(), bytes);
  std::size_t from_at = 0;
  for (std::size_t place = 0; place < order.size(); ++place) {
    const KeywordPair& pair = entries[order[place]];
    DictEntry& entry = dictionary.entries[place];
    entry.from_word =
        std::string_view(dictionary.from_text.data() + from_at, pair.from_word.size());
    entry.keeps_occurrence = pair.keeps_occurrence;
    from_at += pair.from_word.size();
    lay_out_to_word(dictionary, place, pair.to_word, pair.keeps_occurrence);
  }
  end_to_words(dictionary);
}

namespace {

void fill_dictionary(Dictionary& dictionary, TextReader& from, TextReader& to) {
  free_dictionary(dictionary);
  try {
    LineEnds lines;
    read_dictionary_lines(from, to, dictionary, lines);
    const std::size_t count = dictionary.to_spans.size();
    // The padding goes on before any entry views the text.
    dictionary.to_text.append(COPY_BLOCK, '\0');
    // Each entry is made once, in its list place.
    dictionary.entries.reserve(count);
    prefer_huge_pages(dictionary.entries.data(), count * sizeof(DictEntry));
    dictionary.entries.resize(count);
    const std::string_view keywords = dictionary.from_text;
    const std::string_view to_words = dictionary.to_text;
    const auto length_of = [&](std::size_t line) {
      return LineEnds::from_end(dictionary, line) - LineEnds::from_begin(dictionary, line);
    };
    place_in_list_order(count, length_of, [&](std::size_t line, std::size_t place) {
      DictEntry& entry = dictionary.entries[place];
      const std::size_t from_begin = LineEnds::from_begin(dictionary, line);
      entry.from_word =
          keywords.substr(from_begin, LineEnds::from_end(dictionary, line) - from_begin);
      entry.keeps_occurrence = line >= lines.to_lines;
      if (!entry.keeps_occurrence) {
        const std::size_t to_begin = LineEnds::to_begin(dictionary, line);
        entry.to_word = to_words.substr(to_begin, LineEnds::to_end(dictionary, line) - to_begin);
      }
    });
    // Every line's ends are read by now: the spans take their list places.
    for (std::size_t place = 0; place < count; ++place) {
      const DictEntry& entry = dictionary.entries[place];
      dictionary.to_spans[place] =
          entry.keeps_occurrence
              ? ToWordSpan{ToWordSpan::KEEPS_OCCURRENCE, 0}
              : ToWordSpan{static_cast<std::uint32_t>(entry.to_word.data() - to_words.data()),
                           static_cast<std::uint32_t>(entry.to_word.size())};
    }
  } catch (const std::bad_alloc&) {
    raise_failure_about(ENTRY_ALLOCATION_FAILURE,
                        localized("the dictionary does not fit in memory"));
  }
}

}  // namespace

std::optional<RunFailure> load_dictionary(Dictionary& dictionary, TextReader& from,
                                          TextReader& to) {
  return failure_of([&] { fill_dictionary(dictionary, from, to); });
}

std::optional<RunFailure> load_dictionary(Dictionary& dictionary, std::FILE* from, std::FILE* to) {
  TextReader from_reader = make_text_reader(from);
  TextReader to_reader = make_text_reader(to);
  return load_dictionary(dictionary, from_reader, to_reader);
}

void free_dictionary(Dictionary& dictionary) {
  dictionary.entries = {};
  dictionary.from_text = {};
  dictionary.to_text = {};
  dictionary.to_spans = {};
}

}  // namespace keyswap
