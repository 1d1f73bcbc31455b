// Deterministic benchmark data: English-like texts in which about one word
// in five is a keyword, dictionaries whose first N lines are the keywords of
// every smaller dictionary, and a version-4 worksheet made mostly of labels;
// and the dictionaries and texts of the load and worst-case measurements.
//
//   generate text SIZE OUT [N [SHAPE]]  a text of SIZE bytes (suffixes k, m, g);
//                                       with N, keywords drawn evenly from the
//                                       first N dictionary lines only
//   generate dict N FROM TO [SHAPE]     N keyword pairs, one per line
//   generate sheet SIZE OUT [N [SHAPE]] a worksheet of about SIZE bytes
//   generate random-dict SIZE FROM TO BYTES
//                                       SIZE bytes of keywords of 8 to 24 random
//                                       bytes (BYTES "any") or lowercase
//                                       letters (BYTES "letters")
//   generate nested DEPTH FROM TO       the keywords "a", "a a", "a a a", ...
//   generate nested-text SIZE OUT WORDS lines of WORDS words "a"; WORDS 0 for a
//                                       single line
//
// SHAPE says which bytes begin the keywords: "brace" (the default: letters,
// and "{" for one keyword in twenty), "letters" (letters only), "five" (every
// other keyword begins with one of { @ # $ ., a macro vocabulary's commands in
// braces, functions after @ and names after #, $ or .) or "sixteen" (every
// other keyword begins with one of sixteen punctuation bytes). The shapes
// share their words, so only the starters differ between their dictionaries.
//
// Every output depends on its arguments alone: the same command writes the
// same bytes on any machine, and a smaller text is a prefix of a larger one.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "random.h"
#include "worksheet/record_format.h"

namespace {

using keyswap::bench::Random;

// The keywords every text and worksheet is made with; a larger dictionary
// goes on with fresh keywords made the same way, its first MAX_KEYWORDS
// lines those of every smaller one.
constexpr std::size_t MAX_KEYWORDS = 100000;
constexpr std::size_t VOCABULARY = 30000;  // words that are never keywords
// Keywords the texts use: those of the 10,000-pair dictionary.
constexpr std::array<std::uint32_t, 3> KEYWORD_TIERS = {100, 1000, 10000};

// Common English words head the vocabulary, so that they get the highest
// frequencies; none of them is a keyword.
constexpr std::array<std::string_view, 48> COMMON_WORDS = {
    "the",  "of",    "and",   "to",    "a",     "in",  "is",   "it",   "that", "was",
    "for",  "on",    "are",   "with",  "as",    "be",  "at",   "by",   "this", "from",
    "or",   "have",  "an",    "they",  "which", "one", "you",  "were", "her",  "all",
    "she",  "there", "would", "their", "we",    "him", "been", "has",  "when", "who",
    "will", "more",  "no",    "if",    "out",   "so",  "said", "what"};

// Keywords that show the shapes real dictionaries hold: several words, a
// leading brace, a longer keyword beginning with a shorter one.
constexpr std::array<std::string_view, 12> SAMPLE_KEYWORDS = {
    "go to", "{copy", "end if", "end",     "{goto",  "print",
    "{let",  "next",  "else",   "end sub", "{range", "return"};
constexpr std::array<std::string_view, 12> SAMPLE_REPLACEMENTS = {
    "gehe zu", "{kopie", "ende wenn", "ende",       "{gehezu",  "drucke",
    "{setze",  "weiter", "sonst",     "ende unter", "{bereich", "zurueck"};

constexpr std::array<std::string_view, 27> ONSETS = {
    "",  "b", "c", "d", "f",  "g",  "h",  "j",  "k",  "l",  "m",  "n",  "p", "r",
    "s", "t", "v", "w", "st", "tr", "ch", "sh", "th", "pr", "gr", "bl", "cl"};
constexpr std::array<std::string_view, 10> NUCLEI = {"a",  "e",  "i",  "o",  "u",
                                                     "ea", "ou", "ai", "ee", "oo"};
constexpr std::array<std::string_view, 10> CODAS = {"",   "n",  "r",  "s",  "t",
                                                    "nd", "ng", "ll", "ck", "rt"};

enum class Shape { brace, letters, five, sixteen };

// The bytes that begin keywords in the punctuation shapes: the first five
// for "five", all of them for "sixteen".
constexpr std::array<char, 16> STARTERS = {'{', '@', '#', '$', '.', '!', '%', '&',
                                           '*', '+', '/', ':', ';', '<', '=', '?'};
// No made-up word begins with this letter, so putting it in front of one
// makes a keyword no other word is.
constexpr char UNUSED_INITIAL = 'x';

// All words, distinct: the keywords' own words first, then the vocabulary,
// then the words replacements are made of.
struct Words {
  std::vector<std::string> keywords;  // lowercased, as matched
  std::vector<std::string> written;   // the keyword as the dictionary writes it
  std::vector<std::string> replacements;
  std::vector<std::string> vocabulary;
  std::vector<std::uint32_t> zipf;  // a uniform 16-bit value to a vocabulary rank
};

std::string make_word(Random& random) {
  std::string word;
  std::uint32_t syllables = 1 + random.below(3);
  for (std::uint32_t i = 0; i < syllables; ++i) {
    word += ONSETS[random.below(ONSETS.size())];
    word += NUCLEI[random.below(NUCLEI.size())];
    word += CODAS[random.below(CODAS.size())];
  }
  return word;
}

std::string fresh_word(Random& random, std::unordered_set<std::string>& used) {
  for (;;) {
    std::string word = make_word(random);
    if (used.insert(word).second) return word;
  }
}

// Gives the keyword and replacement at `index` the starter of `shape`. A
// leading brace of the brace shape becomes UNUSED_INITIAL, so that the
// keywords stay distinct; in the punctuation shapes every other keyword then
// takes the next starter in turn, which spreads the starters evenly over
// every prefix of the dictionary.
void reshape(Shape shape, std::size_t index, std::string& keyword, std::string& replacement) {
  if (shape == Shape::brace) return;
  if (keyword[0] == '{') {
    keyword[0] = UNUSED_INITIAL;
    replacement[0] = UNUSED_INITIAL;
  }
  if (shape == Shape::letters || index % 2 == 0) return;
  const std::size_t starters = shape == Shape::five ? 5 : STARTERS.size();
  const char starter = STARTERS[(index / 2) % starters];
  keyword.insert(0, 1, starter);
  replacement.insert(0, 1, starter);
}

Words make_words(Shape shape, std::size_t keyword_count = MAX_KEYWORDS) {
  Random random{20240501};
  Words words;
  std::unordered_set<std::string> used;
  for (std::string_view word : COMMON_WORDS) used.insert(std::string(word));
  for (std::string_view word : SAMPLE_KEYWORDS) used.insert(std::string(word));
  for (std::string_view word : SAMPLE_REPLACEMENTS) used.insert(std::string(word));

  for (std::string_view word : COMMON_WORDS) words.vocabulary.emplace_back(word);
  while (words.vocabulary.size() < VOCABULARY) words.vocabulary.push_back(fresh_word(random, used));

  for (std::size_t i = 0; i < SAMPLE_KEYWORDS.size(); ++i) {
    words.keywords.emplace_back(SAMPLE_KEYWORDS[i]);
    words.replacements.emplace_back(SAMPLE_REPLACEMENTS[i]);
  }
  while (words.keywords.size() < std::max(keyword_count, MAX_KEYWORDS)) {
    std::size_t n = words.keywords.size();
    std::string keyword = fresh_word(random, used);
    if (n % 10 == 3) {
      // Two words, the second a common one: "carry on", "hold the".
      keyword += ' ';
      keyword += COMMON_WORDS[random.below(COMMON_WORDS.size())];
      if (!used.insert(keyword).second) continue;
    } else if (n % 20 == 7) {
      keyword.insert(0, 1, '{');
      used.insert(keyword);
    }
    std::string replacement = fresh_word(random, used);
    if (keyword[0] == '{') replacement.insert(0, 1, '{');
    if (n % 7 == 0) replacement[0] = static_cast<char>(replacement[0] - 'a' + 'A');
    words.keywords.push_back(std::move(keyword));
    words.replacements.push_back(std::move(replacement));
  }
  for (std::size_t i = 0; i < words.keywords.size(); ++i)
    reshape(shape, i, words.keywords[i], words.replacements[i]);
  // Some dictionary lines are written capitalised; keywords match in any case.
  for (std::size_t i = 0; i < words.keywords.size(); ++i) {
    std::string written = words.keywords[i];
    if (i % 9 == 4 && written[0] >= 'a' && written[0] <= 'z')
      written[0] = static_cast<char>(written[0] - 'a' + 'A');
    words.written.push_back(std::move(written));
  }

  // Zipf's law over the vocabulary, as a table of 65,536 quantiles.
  std::vector<double> cumulative(VOCABULARY);
  double total = 0;
  for (std::size_t rank = 0; rank < VOCABULARY; ++rank) {
    total += 1.0 / static_cast<double>(rank + 1);
    cumulative[rank] = total;
  }
  words.zipf.resize(65536);
  std::size_t rank = 0;
  for (std::size_t q = 0; q < words.zipf.size(); ++q) {
    double target = (static_cast<double>(q) + 0.5) / 65536.0 * total;
    while (rank + 1 < VOCABULARY && cumulative[rank] < target) ++rank;
    words.zipf[q] = static_cast<std::uint32_t>(rank);
  }
  return words;
}

struct Output {
  std::FILE* file;
  std::string buffer;
  std::uint64_t written = 0;

  void put(std::string_view bytes) {
    buffer.append(bytes);
    if (buffer.size() >= (1U << 20)) flush();
  }
  void flush() {
    if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
      std::perror("generate: write");
      std::exit(1);
    }
    written += buffer.size();
    buffer.clear();
  }
  std::uint64_t size() const { return written + buffer.size(); }
};

std::FILE* open_or_die(const char* name) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) {
    std::perror(name);
    std::exit(1);
  }
  return file;
}

void close_or_die(Output& out) {
  out.flush();
  if (std::fclose(out.file) != 0) {
    std::perror("generate: close");
    std::exit(1);
  }
}

// Produces words of English-like prose: sentences of common and rare words,
// about one in five a keyword of the 10,000-pair dictionary. A keyword is
// drawn from the first 100, 1,000 or 10,000 with equal odds, so the smaller
// dictionaries find fewer of them; with `keywords` set, from the first
// `keywords` lines alone, evenly, as a text written for that dictionary
// uses every one of its entries.
struct Prose {
  const Words& words;
  Random random;
  std::uint32_t keywords = 0;  // 0: the three tiers above
  std::uint32_t left_in_sentence = 0;
  std::string word;

  // The next word, with the punctuation and blank that follow it.
  std::string_view next() {
    bool starts_sentence = left_in_sentence == 0;
    if (starts_sentence) left_in_sentence = 6 + random.below(15);
    --left_in_sentence;
    word.clear();
    if (random.one_in(5)) {
      std::uint32_t tier =
          keywords != 0 ? keywords : KEYWORD_TIERS[random.below(KEYWORD_TIERS.size())];
      word = words.keywords[random.below(tier)];
      std::uint32_t shape = random.below(20);
      if (shape == 0) {
        for (char& c : word)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      } else if (shape < 4) {
        starts_sentence = true;
      } else if (shape == 4) {
        word += "s";  // a keyword inside a longer word: not replaced
      }
    } else if (random.one_in(60)) {
      word = std::to_string(random.below(3000));
    } else {
      word = words.vocabulary[words.zipf[random.below(65536)]];
    }
    if (starts_sentence && word[0] >= 'a' && word[0] <= 'z')
      word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (left_in_sentence == 0) {
      word += ". ";
    } else if (random.one_in(12)) {
      word += ", ";
    } else {
      word += ' ';
    }
    return word;
  }
};

// Lines of 60 to 100 bytes, with one line in a hundred a paragraph of up to
// 4 KB; every line ends with an LF.
void write_text(std::uint64_t size, const char* name, std::uint32_t keywords, Shape shape) {
  Words words = make_words(shape);
  Prose prose{words, Random{77}, keywords, 0, {}};
  Random lines{5};
  Output out{open_or_die(name), {}, 0};
  std::string line;
  while (out.size() < size) {
    std::size_t target = lines.one_in(100) ? 1000 + lines.below(3000) : 60 + lines.below(40);
    line.clear();
    while (line.size() < target) line += prose.next();
    line.back() = '\n';
    std::uint64_t room = size - out.size();
    if (line.size() > room) {
      line.resize(room);
      line.back() = '\n';
    }
    out.put(line);
  }
  close_or_die(out);
}

void write_dictionary(std::size_t count, const char* from_name, const char* to_name, Shape shape) {
  Words words = make_words(shape, count);
  Output from{open_or_die(from_name), {}, 0};
  Output to{open_or_die(to_name), {}, 0};
  for (std::size_t i = 0; i < count && i < words.keywords.size(); ++i) {
    from.put(words.written[i]);
    from.put("\n");
    to.put(words.replacements[i]);
    to.put("\n");
  }
  close_or_die(from);
  close_or_die(to);
}

// A version-4 worksheet: the version record, then rows of four cells, two
// labels and two cells that are each a label or a number with equal odds;
// a label (format, column, row, an alignment prefix and the text, NUL)
// holds prose of 2 to 12 words. So three records in four are labels, and
// they hold nearly all the bytes. The end record closes the file.
// The words are made once and shared, since making them takes far longer
// than writing a small worksheet.
void write_sheet(const Words& words, std::uint64_t size, const char* name, std::uint32_t keywords) {
  using namespace keyswap;
  Prose prose{words, Random{91}, keywords, 0, {}};
  Random cells{13};
  Output out{open_or_die(name), {}, 0};
  std::string record;
  append_record_header(record, VERSION_RECORD_TYPE, VERSION_RECORD_LENGTH);
  append_u16(record, 0x0404);
  out.put(record);
  std::string text;
  constexpr auto NUMBER_LENGTH = static_cast<std::uint16_t>(LABEL_TEXT_OFFSET + sizeof(double));
  for (std::uint32_t row = 0; out.size() + RECORD_HEADER_SIZE < size; ++row) {
    const auto row_word = static_cast<std::uint16_t>(row & 0xFFFF);
    for (std::uint16_t column = 0; column < 4; ++column) {
      record.clear();
      if (column < 2 || cells.one_in(2)) {
        text.clear();
        text += '\'';
        std::uint32_t count = 2 + cells.below(11);
        for (std::uint32_t i = 0; i < count; ++i) text += prose.next();
        text.pop_back();
        append_record_header(record, LABEL_RECORD_TYPE_V4,
                             static_cast<std::uint16_t>(LABEL_TEXT_OFFSET + text.size() + 1));
        append_cell_start(record, 0xFF, column, row_word);
        record += text;
        record += '\0';
      } else {
        append_record_header(record, NUMBER_RECORD_TYPE, NUMBER_LENGTH);
        append_cell_start(record, 0x02, column, row_word);
        double value = cells.below(1000000) / 100.0;
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof raw);
        record.append(raw, sizeof raw);
      }
      out.put(record);
    }
  }
  record.clear();
  append_record_header(record, END_RECORD_TYPE, 0);
  out.put(record);
  close_or_die(out);
}

void write_sheet(std::uint64_t size, const char* name, std::uint32_t keywords, Shape shape) {
  write_sheet(make_words(shape), size, name, keywords);
}

std::uint64_t parse_size(const char* text);

// One worksheet for each line "SIZE OUT" read from standard input, each the
// bytes `sheet SIZE OUT N SHAPE` writes.
void write_sheets(std::uint32_t keywords, Shape shape) {
  const Words words = make_words(shape);
  std::array<char, 4096> line{};
  while (std::fgets(line.data(), static_cast<int>(line.size()), stdin) != nullptr) {
    std::string text = line.data();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) continue;
    const std::string size = text.substr(0, space);
    write_sheet(words, parse_size(size.c_str()), text.c_str() + space + 1, keywords);
  }
}

// Keywords of 8 to 24 bytes up to `size` bytes of from dictionary, each
// replaced by "x". With `any_byte`, a keyword's bytes are drawn from every
// value a dictionary line can hold (all but NUL, CR, LF and the end-of-file
// byte 0x1A), so the index meets nearly every byte at every depth; otherwise
// from the lowercase letters. Both use the same lengths.
void write_random_dictionary(std::uint64_t size, const char* from_name, const char* to_name,
                             bool any_byte) {
  Random random{2718};
  Output from{open_or_die(from_name), {}, 0};
  Output to{open_or_die(to_name), {}, 0};
  std::string line;
  while (from.size() < size) {
    line.clear();
    const std::uint32_t length = 8 + random.below(17);
    while (line.size() < length) {
      if (!any_byte) {
        line += static_cast<char>('a' + random.below(26));
        continue;
      }
      const auto byte = static_cast<unsigned char>(1 + random.below(255));
      if (byte != '\n' && byte != '\r' && byte != 0x1A) line += static_cast<char>(byte);
    }
    line += '\n';
    from.put(line);
    to.put("x\n");
  }
  close_or_die(from);
  close_or_die(to);
}

// The keywords "a", "a a", ... of up to `depth` words, each replaced by "b":
// in a text of "a a a ...", every word ends `depth` keywords.
void write_nested_dictionary(std::uint32_t depth, const char* from_name, const char* to_name) {
  Output from{open_or_die(from_name), {}, 0};
  Output to{open_or_die(to_name), {}, 0};
  std::string keyword = "a";
  for (std::uint32_t words = 1; words <= depth; ++words) {
    from.put(keyword);
    from.put("\n");
    to.put("b\n");
    keyword += " a";
  }
  close_or_die(from);
  close_or_die(to);
}

// SIZE bytes of the words "a" separated by blanks, in lines of `words` words
// each, or in a single line when `words` is 0; the last line ends with an LF.
void write_nested_text(std::uint64_t size, const char* name, std::uint32_t words) {
  Output out{open_or_die(name), {}, 0};
  std::uint32_t in_line = 0;
  while (out.size() + 2 < size) {
    ++in_line;
    out.put(in_line == words ? "a\n" : "a ");
    if (in_line == words) in_line = 0;
  }
  out.put(in_line == 0 ? "a\n" : "\n");
  close_or_die(out);
}

std::uint64_t parse_size(const char* text) {
  char* end = nullptr;
  std::uint64_t value = std::strtoull(text, &end, 10);
  switch (*end) {
    case 'k': return value << 10;
    case 'm': return value << 20;
    case 'g': return value << 30;
    default: return value;
  }
}

bool parse_shape(std::string_view name, Shape& shape) {
  constexpr std::array<std::pair<std::string_view, Shape>, 4> SHAPES = {
      {{"brace", Shape::brace},
       {"letters", Shape::letters},
       {"five", Shape::five},
       {"sixteen", Shape::sixteen}}};
  for (const auto& [known, value] : SHAPES) {
    if (name == known) {
      shape = value;
      return true;
    }
  }
  return false;
}

int usage() {
  std::fputs(
      "usage: generate text SIZE OUT [N [SHAPE]] | dict N FROM TO [SHAPE] |\n"
      "       sheet SIZE OUT [N [SHAPE]] | sheets N SHAPE (lines SIZE OUT on stdin) |\n"
      "       random-dict SIZE FROM TO any|letters |\n"
      "       nested DEPTH FROM TO | nested-text SIZE OUT WORDS\n"
      "SHAPE: brace (the default), letters, five or sixteen\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string_view what = argv[1];
  // The optional last argument: keywords drawn evenly from the first N.
  auto keywords = [&](int at) {
    return argc > at ? static_cast<std::uint32_t>(parse_size(argv[at])) : 0U;
  };
  // The optional shape after the arguments of `what`, which take `count`.
  Shape shape = Shape::brace;
  auto shaped = [&](int count) {
    return argc == count || (argc == count + 1 && parse_shape(argv[count], shape));
  };
  if (what == "text" && (argc == 4 || shaped(5))) {
    write_text(parse_size(argv[2]), argv[3], keywords(4), shape);
  } else if (what == "dict" && shaped(5)) {
    write_dictionary(parse_size(argv[2]), argv[3], argv[4], shape);
  } else if (what == "sheet" && (argc == 4 || shaped(5))) {
    write_sheet(parse_size(argv[2]), argv[3], keywords(4), shape);
  } else if (what == "sheets" && argc == 4 && parse_shape(argv[3], shape)) {
    write_sheets(keywords(2), shape);
  } else if (what == "random-dict" && argc == 6 &&
             (argv[5] == std::string_view("any") || argv[5] == std::string_view("letters"))) {
    write_random_dictionary(parse_size(argv[2]), argv[3], argv[4],
                            argv[5] == std::string_view("any"));
  } else if (what == "nested" && argc == 5) {
    write_nested_dictionary(static_cast<std::uint32_t>(parse_size(argv[2])), argv[3], argv[4]);
  } else if (what == "nested-text" && argc == 5) {
    write_nested_text(parse_size(argv[2]), argv[3],
                      static_cast<std::uint32_t>(parse_size(argv[4])));
  } else {
    return usage();
  }
  return 0;
}
