// The indexed search against the straightforward one, on many generated
// dictionaries and texts. The alphabet is tiny so that overlapping keywords,
// prefixes, words inside words, duplicates, case variants and keywords that
// begin or end with a non-alphanumeric byte all turn up often.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/dictionary_fixture.h"
#include "search/quoted_text.h"
#include "search/reference_substitute.h"
#include "search/substitute.h"
#include "search/token_words.h"
#include "search/translation_rules.h"

namespace keyswap {
namespace {

constexpr char ALPHABET[] = {'a', 'b', 'A', 'B', '1', ' ', '{', '\n', '\0', '\x80', '\xE9'};

std::string random_word(std::mt19937& rng, std::size_t max_length,
                        std::string_view alphabet = std::string_view(ALPHABET, sizeof ALPHABET)) {
  std::uniform_int_distribution<std::size_t> length(0, max_length);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string word(length(rng), ' ');
  for (char& c : word) c = alphabet[pick(rng)];
  return word;
}

std::vector<KeywordPair> random_entries(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(0, 12);
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<KeywordPair> entries(count(rng));
  for (KeywordPair& entry : entries) {
    entry.from_word = random_word(rng, 4);
    for (char& c : entry.from_word) {
      c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
      if (c == '\n') c = 'b';  // a dictionary line never holds its line end
    }
    entry.to_word = random_word(rng, 5);
    entry.keeps_occurrence = percent(rng) < 15;
  }
  return entries;
}

// The output that `made` describes: `text` with each recorded occurrence
// replaced as its entry says.
std::string apply_replacements(const testing::SearchedDictionary& d, const std::string& text,
                               const std::vector<Replacement>& made) {
  std::string out;
  std::size_t copied = 0;
  for (const Replacement& r : made) {
    const DictEntry& entry = d.dictionary->entries[r.entry];
    EXPECT_EQ(r.length, entry.from_word.size());
    out.append(text, copied, r.start - copied);
    out += entry.keeps_occurrence ? text.substr(r.start, r.length) : entry.to_word;
    copied = r.start + r.length;
  }
  return out + text.substr(copied);
}

// Translates `text` with at most `limit` output bytes per call, writing out
// after each call and presenting the rest again, as a stream is written.
// A call holds no more than the limit, one replacement and its own text:
// never the whole of what the replacements would expand to.
std::string substitute_with_limit(testing::SearchedDictionary& d, const std::string& text,
                                  std::size_t limit, std::vector<Replacement>& made) {
  std::size_t longest_replacement = 0;
  for (const DictEntry& entry : d.dictionary->entries) {
    longest_replacement =
        std::max({longest_replacement, entry.to_word.size(), entry.from_word.size()});
  }
  std::string all;
  std::string out;
  std::vector<Replacement> in_call;
  std::size_t offset = 0;
  std::size_t begin = 0;
  do {
    std::string_view window = std::string_view(text).substr(offset);
    SubstitutionText piece{window, window, nullptr};
    piece.output_limit = limit;
    piece.replacements = &in_call;
    out.clear();
    in_call.clear();
    std::size_t stop = substitute_span(d.search, d.scratch, piece, begin, false, out);
    EXPECT_LE(out.size(), limit + longest_replacement + window.size());
    all += out;
    for (Replacement r : in_call) made.push_back({r.start + offset, r.length, r.entry});
    if (out.size() <= limit) break;
    offset += stop - 1;
    begin = 1;
  } while (true);
  return all;
}

// Maps for matching and inserting. `shifted` changes every byte (for
// inserted replacements); `folded` turns the alphabet onto itself, letters
// into other letters, a digit into a blank, a blank into a brace and high
// bytes into letters, so that words change.
struct TestMaps {
  ByteMap shifted{};
  ByteMap folded{};
  TestMaps() {
    for (int i = 0; i < 256; ++i) shifted[i] = static_cast<unsigned char>(i ^ 0x20);
    for (int i = 0; i < 256; ++i) folded[i] = static_cast<unsigned char>(i);
    folded['a'] = 'b';
    folded['B'] = 'a';
    folded['1'] = ' ';
    folded[' '] = '{';
    folded[0x80] = 'A';
    folded[0xE9] = '1';
  }
};

// Every way of calling the search on `text` gives what the straightforward
// search gives: whole, in pieces, recording its replacements, cut by an
// output limit, copying another text, several texts at once (in pieces with
// more to come, begun after context, through a map, with a limit), and
// matched through a map.
void expect_agrees(testing::SearchedDictionary& d, const std::string& text, std::mt19937& rng,
                   const std::string& where) {
  static const TestMaps maps;
  const ByteMap& shifted = maps.shifted;
  const ByteMap& folded = maps.folded;
  std::string got = text;
  testing::substitute_whole(d.search, got);
  ASSERT_EQ(got, testing::reference_substitute(d.dictionary->entries, text))
      << where << ::testing::PrintToString(text);

  std::uniform_int_distribution<std::size_t> piece(1, 8);
  ASSERT_EQ(testing::substitute_in_pieces(d.search, text, piece(rng)), got)
      << where << ::testing::PrintToString(text);

  // The replacements recorded describe the translation, and a small
  // output limit changes only how it is cut, not what it gives.
  std::vector<Replacement> made;
  std::string whole;
  SubstitutionText recorded{text, text, nullptr};
  recorded.replacements = &made;
  substitute_span(d.search, d.scratch, recorded, 0, false, whole);
  ASSERT_EQ(whole, got) << where;
  ASSERT_EQ(apply_replacements(d, text, made), got) << where << ::testing::PrintToString(text);
  std::vector<Replacement> made_limited;
  ASSERT_EQ(substitute_with_limit(d, text, piece(rng) - 1, made_limited), got)
      << where << ::testing::PrintToString(text);
  ASSERT_EQ(apply_replacements(d, text, made_limited), got) << where;

  // Matching one text while copying another of the same length.
  std::string source = random_word(rng, 0) + text;
  for (char& c : source) c = static_cast<char>(c ^ 1);
  std::string out;
  substitute_span(d.search, d.scratch, SubstitutionText{text, source, &shifted}, 0, false, out);
  ASSERT_EQ(out, testing::reference_substitute(d.dictionary->entries, text, source, &shifted))
      << where << ::testing::PrintToString(text);

  // Two to four texts at once give what each gives alone: pieces with
  // more to come, begun after some context, seen through a map, with an
  // output limit, recording their replacements.
  std::uniform_int_distribution<std::size_t> together(2, MAX_TOGETHER);
  const std::size_t count = together(rng);
  std::vector<std::string> texts{text};
  while (texts.size() < count) texts.push_back(random_word(rng, 40));
  std::vector<SubstitutionText> views(count);
  std::vector<std::vector<Replacement>> made_together(count);
  std::vector<std::vector<Replacement>> made_alone(count);
  std::vector<std::string> outs(count);
  std::vector<std::string> alone(count);
  std::vector<SubstitutionJob> jobs;
  std::vector<std::size_t> alone_stops(count);
  for (std::size_t i = 0; i < count; ++i) {
    views[i] = SubstitutionText{texts[i], texts[i], nullptr};
    if (piece(rng) == 1) views[i].match_map = &folded;
    if (piece(rng) == 1) views[i].output_limit = piece(rng);
    const std::size_t begin = piece(rng) == 1 ? std::min<std::size_t>(1, texts[i].size()) : 0;
    const bool more = piece(rng) % 2 == 0;
    views[i].replacements = &made_alone[i];
    alone_stops[i] = substitute_span(d.search, d.scratch, views[i], begin, more, alone[i]);
    views[i].replacements = &made_together[i];
    jobs.push_back(SubstitutionJob{views[i], begin, more, outs[i]});
  }
  std::vector<std::size_t> stops(count);
  substitute_together(d.search, d.scratch, jobs, stops);
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(outs[i], alone[i]) << where << " text " << i;
    ASSERT_EQ(stops[i], alone_stops[i]) << where << " text " << i;
    ASSERT_EQ(made_together[i].size(), made_alone[i].size()) << where;
  }

  // Matching a text as seen through a map, which must equal matching
  // the converted text.
  std::string seen = text;
  for (char& c : seen) c = static_cast<char>(folded[static_cast<unsigned char>(c)]);
  out.clear();
  substitute_span(d.search, d.scratch, SubstitutionText{text, text, &shifted, &folded}, 0, false,
                  out);
  ASSERT_EQ(out, testing::reference_substitute(d.dictionary->entries, seen, text, &shifted))
      << where << ::testing::PrintToString(text);
}

TEST(SubstituteDifferential, AgreesWithTheStraightforwardSearch) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 4000; ++round) {
    // Each engine takes a quarter of the rounds: the complete table in
    // 16-bit cells (as these small dictionaries get it), the same table in
    // 32-bit cells, as a dictionary with more states gets it, the trie
    // itself, as a dictionary too large for the table, and the token
    // automaton.
    testing::SearchedDictionary d =
        testing::dictionary_from(random_entries(rng), EVERY_ENGINE[round % EVERY_ENGINE.size()]);
    for (int t = 0; t < 10; ++t) {
      expect_agrees(d, random_word(rng, 40), rng, "round " + std::to_string(round) + " text ");
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Dictionaries large enough to get each table width by themselves (the
// round above forces the widths on small ones): many keywords of random
// letters, some of two words, and a text of them mixed with other words,
// capitals, plurals and high bytes.
TEST(SubstituteDifferential, LargeDictionariesAgreeInEachTableWidth) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> length(2, 9);
  std::uniform_int_distribution<int> percent(0, 99);
  auto word = [&] {
    std::string w(length(rng), ' ');
    for (char& c : w) c = static_cast<char>(letter(rng));
    return w;
  };
  for (std::size_t count : {300, 18000}) {
    std::vector<KeywordPair> entries(count);
    for (KeywordPair& entry : entries) {
      entry.from_word = percent(rng) < 10 ? word() + " " + word() : word();
      entry.to_word = word();
    }
    std::vector<std::string> keywords;
    for (const KeywordPair& entry : entries) keywords.push_back(entry.from_word);
    testing::SearchedDictionary d = testing::dictionary_from(entries);
    testing::rebuild_search(d, EngineChoice::bytes);
    ASSERT_EQ(d.search.bytes.wide_table.empty(), count < 1000)
        << count << " keywords, rows " << d.search.bytes.row_count;
    ASSERT_NE(d.search.bytes.narrow_table.empty(), count < 1000) << count << " keywords";

    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    constexpr const char* SEPARATORS[] = {" ", " ", ", ", "\n", "\xE9", "s ", "\x80 "};
    std::uniform_int_distribution<std::size_t> separator(0, std::size(SEPARATORS) - 1);
    while (text.size() < 1000) {
      std::string next = percent(rng) < 40 ? keywords[pick(rng)] : word();
      if (percent(rng) < 5) next[0] = static_cast<char>(next[0] - 'a' + 'A');
      text += next + SEPARATORS[separator(rng)];
    }
    std::string got = text;
    testing::substitute_whole(d.search, got);
    ASSERT_EQ(got, testing::reference_substitute(d.dictionary->entries, text))
        << count << " keywords";
    ASSERT_EQ(testing::substitute_in_pieces(d.search, text, 7), got) << count << " keywords";
    std::vector<std::string> halves{text.substr(0, 500), text.substr(500)};
    std::vector<std::string> outs(2);
    std::vector<SubstitutionText> views{SubstitutionText{halves[0], halves[0], nullptr},
                                        SubstitutionText{halves[1], halves[1], nullptr}};
    std::vector<SubstitutionJob> jobs{SubstitutionJob{views[0], 0, false, outs[0]},
                                      SubstitutionJob{views[1], 0, false, outs[1]}};
    std::vector<std::size_t> stops(2);
    substitute_together(d.search, d.scratch, jobs, stops);
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_EQ(outs[i], testing::reference_substitute(d.dictionary->entries, halves[i])) << count;
    }
    // The search over tokens, which dictionaries of this size get unless
    // told otherwise, gives the same.
    testing::rebuild_search(d, EngineChoice::tokens);
    std::string by_tokens = text;
    testing::substitute_whole(d.search, by_tokens);
    ASSERT_EQ(by_tokens, got) << count << " keywords";
    ASSERT_EQ(testing::substitute_in_pieces(d.search, text, 7), got) << count << " keywords";
  }
}

// The search over tokens with many keywords on a long text: its table of
// the words that begin keywords then has buckets whose words spilled into
// later ones, and the text's words, in and out of the dictionary, are
// looked up there too. The byte search, checked against the
// straightforward one above, is the judge here; the straightforward search
// would take too long on this much text.
TEST(SubstituteDifferential, TokenSearchAgreesWithManyKeywordsOnALongText) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> length(1, 16);
  std::uniform_int_distribution<int> percent(0, 99);
  auto word = [&] {
    std::string w(length(rng), ' ');
    for (char& c : w) c = static_cast<char>(letter(rng));
    return w;
  };
  std::vector<KeywordPair> entries(30000);
  for (KeywordPair& entry : entries) {
    entry.from_word = percent(rng) < 10 ? word() + " " + word() : word();
    entry.to_word = word();
  }
  testing::SearchedDictionary d = testing::dictionary_from(entries);
  testing::rebuild_search(d, EngineChoice::tokens);
  ASSERT_TRUE(
      std::count(d.search.tokens.root_spilled.begin(), d.search.tokens.root_spilled.end(), 1) > 0);
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
  while (text.size() < 300000) {
    std::string next = percent(rng) < 30 ? entries[pick(rng)].from_word : word();
    if (percent(rng) < 5) next[0] = static_cast<char>(next[0] - 'a' + 'A');
    text += next + (percent(rng) < 90 ? " " : ", ");
  }
  std::string by_tokens = text;
  testing::substitute_whole(d.search, by_tokens);
  testing::rebuild_search(d, EngineChoice::bytes);
  std::string by_bytes = text;
  testing::substitute_whole(d.search, by_bytes);
  ASSERT_EQ(by_tokens, by_bytes);
}

// The print and the bucket of a word (of at most eight letters) in the
// table of words that begin keywords, when that table has `buckets`
// buckets.
std::uint64_t print_and_bucket(std::string_view word, std::uint64_t buckets) {
  std::uint64_t low = 0;
  std::memcpy(&low, word.data(), word.size());
  const std::uint64_t hash = token_detail::short_hash(low, 0);
  return (std::uint64_t{token_detail::root_print(hash)} << 32) | (hash & (buckets - 1));
}

// A word of the text whose print is that of another word in its bucket is
// still found: the first pass may take it for the other word, and the
// confirmation then looks it up whole.
TEST(SubstituteDifferential, TokenSearchFindsWordsThatShareAPrint) {
  // Found by a search over words of six letters (48 million of them) for
  // two whose hashes agree in their top 32 bits and their lowest two.
  const std::string first = "cvaaha";
  const std::string second = "saxsae";
  const std::vector<KeywordPair> entries = {{first, "one", false}, {second, "two", false}};
  testing::SearchedDictionary d = testing::dictionary_from(entries);
  testing::rebuild_search(d, EngineChoice::tokens);
  const std::uint64_t buckets = d.search.tokens.root_mask + 1;
  ASSERT_EQ(print_and_bucket(first, buckets), print_and_bucket(second, buckets))
      << "the words' hash or the table's size has changed: search for another pair";
  std::string text;
  // Long enough for the block pass, both orders.
  while (text.size() < 600) text += first + " " + second + " " + second + ", " + first + "\n";
  std::string translated = text;
  testing::substitute_whole(d.search, translated);
  EXPECT_EQ(translated, testing::reference_substitute(d.dictionary->entries, text));
}

// A keyword of one letter is a word whatever byte comes after it, and the
// first pass sieves words by their first two bytes: each byte that may
// follow such a word, in a text long enough for the block pass, with words
// of two letters that begin the same way around it, and a word at every
// place of a 64-byte chunk.
TEST(SubstituteDifferential, TokenSearchFindsOneLetterKeywordsBeforeEveryByte) {
  const std::vector<KeywordPair> entries = {{"q", "Q1", false}, {"qz", "QZ", false}};
  testing::SearchedDictionary d = testing::dictionary_from(entries);
  testing::rebuild_search(d, EngineChoice::tokens);
  std::string text;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto after = static_cast<char>(byte);
    text += std::string("q") + after + "qx q" + after + "qz " + std::string(byte % 7, ' ');
  }
  std::string translated = text;
  testing::substitute_whole(d.search, translated);
  EXPECT_EQ(translated, testing::reference_substitute(d.dictionary->entries, text));
}

// The search over tokens on texts long enough for its block pass, with
// keywords made of a small vocabulary: words of every length around the
// sixteen bytes a word key holds inline and beyond, the same word in many
// keywords, keywords that begin or end with blanks, braces, NUL or high
// bytes, and texts that hold those words capitalised, lengthened,
// shortened and next to every kind of token.
TEST(SubstituteDifferential, TokenSearchAgreesOnLongTexts) {
  std::mt19937 rng(1222);
  std::uniform_int_distribution<int> percent(0, 99);
  auto letters = [&](std::size_t n) {
    std::uniform_int_distribution<int> letter('a', 'c');
    std::string w(n, ' ');
    for (char& c : w) c = static_cast<char>(letter(rng));
    return w;
  };
  constexpr std::size_t LENGTHS[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 24, 40};
  std::uniform_int_distribution<std::size_t> pick_length(0, std::size(LENGTHS) - 1);
  using namespace std::string_view_literals;
  constexpr std::string_view GLUE[] = {" ", "  ", "{", "\0"sv, "\x80", "\xE9", ",", "\n", "9"};
  std::uniform_int_distribution<std::size_t> pick_glue(0, std::size(GLUE) - 1);
  auto glue = [&] { return std::string(GLUE[pick_glue(rng)]); };
  // Matching through a map that keeps letters and digits but moves other
  // bytes about, as the worksheet's character set does.
  ByteMap moved{};
  for (int i = 0; i < 256; ++i) moved[i] = static_cast<unsigned char>(i);
  moved[0x80] = '{';
  moved['{'] = 0x80;
  moved[0xE9] = ' ';
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 12; ++i) vocabulary.push_back(letters(LENGTHS[pick_length(rng)]));
    std::uniform_int_distribution<std::size_t> pick_word(0, vocabulary.size() - 1);
    std::uniform_int_distribution<int> count(1, 40);
    std::vector<KeywordPair> entries(count(rng));
    for (KeywordPair& entry : entries) {
      std::string keyword;
      // Half the rounds have few keywords that begin outside a word, as
      // the search's block pass needs.
      if (percent(rng) < (round % 2 == 0 ? 20 : 2)) keyword += glue();
      keyword += vocabulary[pick_word(rng)];
      while (percent(rng) < 40) keyword += glue() + vocabulary[pick_word(rng)];
      if (percent(rng) < 20) keyword += glue();
      for (char& c : keyword) {
        if (c == '\n') c = ' ';  // a dictionary line never holds its line end
      }
      entry.from_word = keyword;
      entry.to_word = letters(percent(rng) % 6);
      entry.keeps_occurrence = percent(rng) < 10;
    }
    testing::SearchedDictionary d = testing::dictionary_from(entries);
    testing::rebuild_search(d, EngineChoice::tokens);
    std::string text;
    // A third of the texts run over several of the search's blocks.
    std::uniform_int_distribution<std::size_t> size(0, round % 3 == 0 ? 2600 : 400);
    const std::size_t wanted = size(rng);
    while (text.size() < wanted) {
      std::string word =
          percent(rng) < 50
              ? std::string(
                    d.dictionary->entries[percent(rng) % d.dictionary->entries.size()].from_word)
              : vocabulary[pick_word(rng)];
      if (percent(rng) < 10) word[0] = static_cast<char>(ascii_lower(word[0]) ^ 0x20);
      if (percent(rng) < 10) word += letters(1);
      if (percent(rng) < 10 && word.size() > 1) word.pop_back();
      text += word + glue();
    }
    const std::string where = "round " + std::to_string(round) + " text ";
    expect_agrees(d, text, rng, where);
    if (::testing::Test::HasFatalFailure()) return;
    std::string seen = text;
    for (char& c : seen) c = static_cast<char>(moved[static_cast<unsigned char>(c)]);
    std::string out;
    substitute_span(d.search, d.scratch, SubstitutionText{text, text, nullptr, &moved}, 0, false,
                    out);
    ASSERT_EQ(out, testing::reference_substitute(d.dictionary->entries, seen, text, nullptr))
        << where << ::testing::PrintToString(text);
    for (std::size_t piece : {1, 5, 16, 63, 64, 65}) {
      ASSERT_EQ(testing::substitute_in_pieces(d.search, text, piece),
                testing::reference_substitute(d.dictionary->entries, text))
          << where << "in pieces of " << piece << ::testing::PrintToString(text);
    }
  }
}

// Keywords that begin with a byte outside words, which the search over
// tokens looks up together with the word after it: that byte alone a
// keyword too, followed by a byte outside words or by words around the
// sixteen bytes a key holds, such bytes of every class (blank, comma, NUL,
// control, high bytes) and more of them than four. Each dictionary meets
// texts long enough for the block pass, with the keywords capitalised,
// lengthened and run into each other.
TEST(SubstituteDifferential, KeywordsAfterABytePairedWithTheirFirstWordAgree) {
  using namespace std::string_view_literals;
  struct PairCase {
    const char* name;
    std::vector<std::string> keywords;
  };
  const std::vector<PairCase> CASES = {
      {"the byte alone is a keyword", {"{", "{ab c", "ab"}},
      {"bytes and long words after the byte",
       {"{ab", "{ x", "{{", "{abcdefghijklmno", "{abcdefghijklmnop", "{abcdefghijklmnopq", "cd"}},
      {"starters of every class",
       {"\xE9"
        "ab",
        "\x80"
        "cd",
        std::string("\0ab"sv), " ab", ",cd",
        "\x01"
        "ab",
        "~ab c", ".cd"}},
      {"four starters",
       {"\xE9"
        "ab",
        std::string("\0cd"sv), " ab", "{cd ab"}},
  };
  constexpr std::string_view PIECES[] = {"ab",
                                         "AB",
                                         "cd",
                                         "abc",
                                         "c",
                                         "x",
                                         "{",
                                         " ",
                                         "  ",
                                         ",",
                                         "\n",
                                         "\0"sv,
                                         "\x80",
                                         "\xE9",
                                         "\x01",
                                         "~",
                                         ".",
                                         "{ x",
                                         "abcdefghijklmno",
                                         "abcdefghijklmnop",
                                         "abcdefghijklmnopq"};
  std::mt19937 rng(2512);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(PIECES) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  for (const PairCase& c : CASES) {
    std::vector<KeywordPair> entries;
    for (const std::string& keyword : c.keywords) {
      entries.push_back(KeywordPair{keyword, "R" + keyword, false});
    }
    std::string text;
    while (text.size() < 3000) {
      text += percent(rng) < 30 ? c.keywords[percent(rng) % c.keywords.size()]
                                : std::string(PIECES[pick(rng)]);
    }
    std::string expected;
    for (EngineChoice engine : EVERY_ENGINE) {
      testing::SearchedDictionary d = testing::dictionary_from(entries, engine);
      if (expected.empty()) expected = testing::reference_substitute(d.dictionary->entries, text);
      std::string got = text;
      testing::substitute_whole(d.search, got);
      ASSERT_EQ(got, expected) << c.name << ", engine " << static_cast<int>(engine);
      if (engine == EngineChoice::tokens) expect_agrees(d, text, rng, c.name);
    }
  }
}

// A keyword longer than the ring a dictionary starts with, among short ones
// that the text holds at every word: no start is decided until the long
// keyword can no longer end there, so the starts noted spread over more
// positions than the first ring has, and it grows while they are noted.
TEST(SubstituteDifferential, KeywordsLongerThanTheFirstRingAgree) {
  // It begins with a word the text seldom has, which keeps the reference
  // search quick.
  std::string long_keyword = "cd ";
  while (long_keyword.size() < TextScratch::FIRST_RING_LIMIT + 100) long_keyword += "ab ";
  long_keyword += "cd";
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "ab ";
  text += long_keyword + " ab ab " + long_keyword.substr(0, long_keyword.size() - 1) + "e cd " +
          long_keyword + "s " + long_keyword;
  const std::vector<KeywordPair> entries = {
      {"ab", "x", false}, {"ab ab", "y", false}, {long_keyword, "LONG", false},
      {"cd", "z", false}, {"b", "q", false},
  };
  std::string expected;
  // Modes: the narrow table, the wide table, the trie alone, the token
  // automaton.
  for (std::size_t mode = 0; mode < EVERY_ENGINE.size(); ++mode) {
    testing::SearchedDictionary d = testing::dictionary_from(entries, EVERY_ENGINE[mode]);
    if (mode == 0) expected = testing::reference_substitute(d.dictionary->entries, text);
    std::string got;
    substitute_span(d.search, d.scratch, SubstitutionText{text, text, nullptr}, 0, false, got);
    ASSERT_EQ(got, expected) << "mode " << mode;
    EXPECT_GT(d.scratch.texts[0].slots.size(), TextScratch::FIRST_RING_LIMIT);
    ASSERT_EQ(testing::substitute_in_pieces(d.search, text, 1000), expected) << "mode " << mode;
    std::vector<Replacement> made;
    ASSERT_EQ(substitute_with_limit(d, text, 200, made), expected) << "mode " << mode;
    const std::size_t half = text.size() / 2;
    std::vector<std::string> halves{text.substr(0, half), text.substr(half)};
    std::vector<std::string> outs(2);
    std::vector<SubstitutionText> views{SubstitutionText{halves[0], halves[0], nullptr},
                                        SubstitutionText{halves[1], halves[1], nullptr}};
    std::vector<SubstitutionJob> jobs{SubstitutionJob{views[0], 0, true, outs[0]},
                                      SubstitutionJob{views[1], 0, false, outs[1]}};
    std::vector<std::size_t> stops(2);
    substitute_together(d.search, d.scratch, jobs, stops);
    std::string alone;
    EXPECT_EQ(substitute_span(d.search, d.scratch, views[0], 0, true, alone), stops[0])
        << "mode " << mode;
    EXPECT_EQ(outs[0], alone) << "mode " << mode;
    ASSERT_EQ(outs[1], testing::reference_substitute(d.dictionary->entries, halves[1]))
        << "mode " << mode;
  }
}

}  // namespace
}  // namespace keyswap

namespace keyswap {
namespace {

// A word of small letters, `shortest` to 9 long; an accented one holds the
// code page 850 letters for e and o in their place.
std::string shaped_word(std::mt19937& rng, int shortest, bool accented) {
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> length(shortest, 9);
  std::string w(length(rng), ' ');
  for (char& c : w) {
    c = static_cast<char>(letter(rng));
    if (accented && c == 'e') c = '\x82';
    if (accented && c == 'o') c = '\x94';
  }
  return w;
}

struct KeywordShape {
  const char* name;
  std::string_view starters;  // the bytes outside words keywords begin with; none: letters
  bool accented = false;      // words holding bytes beyond ASCII, as letters of code page 850
};

// Dictionaries of thousands of keywords of each shape a vocabulary takes,
// and a text drawing on them evenly: every engine makes the same
// replacements, start, length and entry, as the byte automaton's complete
// table does; on the text's first part all agree with the straightforward
// search.
TEST(SubstituteDifferential, EveryEngineMakesTheSameReplacementsInLargeDictionariesOfEachShape) {
  constexpr KeywordShape SHAPES[] = {{"letters", ""},
                                     {"five starters", "{@#$."},
                                     {"sixteen starters", "{@#$.!%&*+-/:;<="},
                                     {"accented letters", "", true}};
  for (const KeywordShape& shape : SHAPES) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> percent(0, 99);
    auto word = [&] {
      std::string w = shaped_word(rng, 1, shape.accented);
      // Every accented word holds one, so the shape is that of a language
      // whose words the token automaton cuts into fragments.
      if (shape.accented) w[w.size() / 2] = '\x84';
      return w;
    };
    std::vector<KeywordPair> entries(3000);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string keyword = percent(rng) < 10 ? word() + " " + word() : word();
      if (!shape.starters.empty()) keyword.insert(0, 1, shape.starters[i % shape.starters.size()]);
      entries[i] = KeywordPair{keyword, "R" + keyword, percent(rng) < 5};
    }
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
    constexpr std::string_view SEPARATORS[] = {" ", " ", " ", ", ", "\n", ". ", "{", "@x "};
    std::uniform_int_distribution<std::size_t> separator(0, std::size(SEPARATORS) - 1);
    while (text.size() < 200000) {
      std::string next = percent(rng) < 25 ? entries[pick(rng)].from_word : word();
      if (percent(rng) < 5) next[next.size() - 1] = static_cast<char>(std::toupper(next.back()));
      text += next;
      text += SEPARATORS[separator(rng)];
    }
    if (shape.accented) {
      // Such keywords are searched byte by byte wherever the table fits.
      ASSERT_EQ(testing::dictionary_from(entries).search.kind, EngineKind::byte_table);
    }
    const std::string head = text.substr(0, 3000);
    std::string expected;
    std::vector<Replacement> expected_made;
    for (EngineChoice engine : EVERY_ENGINE) {
      testing::SearchedDictionary d = testing::dictionary_from(entries, engine);
      std::vector<Replacement> made;
      SubstitutionText whole{text, text, nullptr};
      whole.replacements = &made;
      std::string out;
      substitute_span(d.search, d.scratch, whole, 0, false, out);
      if (engine == EVERY_ENGINE[0]) {
        expected = out;
        expected_made = made;
        std::string head_out = head;
        testing::substitute_whole(d.search, head_out);
        ASSERT_EQ(head_out, testing::reference_substitute(d.dictionary->entries, head))
            << shape.name;
        ASSERT_EQ(apply_replacements(d, text, made), out) << shape.name;
      }
      ASSERT_EQ(out, expected) << shape.name << ", engine " << static_cast<int>(engine);
      ASSERT_TRUE(std::equal(made.begin(), made.end(), expected_made.begin(), expected_made.end(),
                             [](const Replacement& a, const Replacement& b) {
                               return a.start == b.start && a.length == b.length &&
                                      a.entry == b.entry;
                             }))
          << shape.name << ", engine " << static_cast<int>(engine);
      ASSERT_EQ(testing::substitute_in_pieces(d.search, text, 4096), expected) << shape.name;
    }
  }
}

}  // namespace
}  // namespace keyswap

namespace keyswap {
namespace {

// Past 4 MiB of keywords, where the trie alone once served: the measured
// choice is the token automaton, whose word tables and states then run far
// beyond what the dictionaries above reach, and it makes the same
// replacements as the trie, itself checked against the straightforward
// search above.
TEST(SubstituteDifferential, TokenSearchAgreesPastFourMebibytesOfKeywords) {
  std::mt19937 rng(370000);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::uniform_int_distribution<int> length(3, 12);
  std::uniform_int_distribution<int> percent(0, 99);
  auto word = [&] {
    std::string w(length(rng), ' ');
    for (char& c : w) c = static_cast<char>(letter(rng));
    return w;
  };
  constexpr std::string_view STARTERS = "{@#$.";
  std::vector<KeywordPair> entries(500000);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string keyword = percent(rng) < 10 ? word() + " " + word() : word();
    if (i % 2 == 1) keyword.insert(0, 1, STARTERS[i % STARTERS.size()]);
    bytes += keyword.size();
    entries[i] = KeywordPair{keyword, "R" + keyword, percent(rng) < 5};
  }
  ASSERT_GT(bytes, std::size_t{4} << 20);
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, entries.size() - 1);
  constexpr std::string_view SEPARATORS[] = {" ", " ", ", ", "\n", ". ", "{", "\xE9 "};
  std::uniform_int_distribution<std::size_t> separator(0, std::size(SEPARATORS) - 1);
  while (text.size() < 200000) {
    std::string next = percent(rng) < 30 ? entries[pick(rng)].from_word : word();
    if (percent(rng) < 5) next[next.size() - 1] = static_cast<char>(std::toupper(next.back()));
    text += next;
    text += SEPARATORS[separator(rng)];
  }
  testing::SearchedDictionary d = testing::dictionary_from(entries);
  ASSERT_EQ(d.search.kind, EngineKind::tokens);
  std::vector<Replacement> by_tokens;
  SubstitutionText whole{text, text, nullptr};
  whole.replacements = &by_tokens;
  std::string out;
  substitute_span(d.search, d.scratch, whole, 0, false, out);
  ASSERT_EQ(apply_replacements(d, text, by_tokens), out);
  ASSERT_EQ(testing::substitute_in_pieces(d.search, text, 4096), out);

  testing::rebuild_search(d, EngineChoice::bytes_trie);
  std::vector<Replacement> by_bytes;
  whole.replacements = &by_bytes;
  std::string trie_out;
  substitute_span(d.search, d.scratch, whole, 0, false, trie_out);
  ASSERT_EQ(trie_out, out);
  ASSERT_TRUE(std::equal(by_tokens.begin(), by_tokens.end(), by_bytes.begin(), by_bytes.end(),
                         [](const Replacement& a, const Replacement& b) {
                           return a.start == b.start && a.length == b.length && a.entry == b.entry;
                         }));
}

}  // namespace
}  // namespace keyswap

namespace keyswap {
namespace {

// Each rule alone and both together.
struct RuleSet {
  const char* name;
  TranslationRules rules;
};
constexpr RuleSet RULE_SETS[] = {{"keep case", {true, false}},
                                 {"skip quoted", {false, true}},
                                 {"keep case, skip quoted", {true, true}}};

// The random alphabet with a double quote, which the quote rule turns on.
constexpr char QUOTED_ALPHABET[] = {'a', 'b', 'A', 'B', '1', ' ', '{', '\n', '\0', '\x80', '"'};

// `text`'s match view under `rules`: its quoted strings masked as the runs
// mask them, piece after piece with the quote state carried, reading quotes
// through `map`.
std::string masked_match(std::string text, TranslationRules rules, const ByteMap* map, bool lines,
                         std::size_t piece) {
  if (!rules.skip_quoted) return text;
  QuoteState state;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    mask_quoted(text.data() + at, std::min(piece, text.size() - at), state, map, lines);
  }
  return text;
}

// Translates the match view `match` of `source` in pieces of `piece` bytes,
// as a stream is translated, each call cut by `limit` output bytes.
std::string substitute_in_pieces_under(const SearchEngine& search, SearchScratch& scratch,
                                       const std::string& match, const std::string& source,
                                       const CaseRule* case_rule, std::size_t piece,
                                       std::size_t limit) {
  std::string out;
  std::size_t offset = 0;  // of the window's first byte in the text
  std::size_t begin = 0;
  std::size_t fed = 0;
  do {
    fed = std::min(source.size(), std::max(fed, offset + begin) + piece);
    const bool more = fed < source.size();
    SubstitutionText window{std::string_view(match).substr(offset, fed - offset),
                            std::string_view(source).substr(offset, fed - offset), nullptr};
    window.case_rule = case_rule;
    window.output_limit = limit;
    std::string part;
    const std::size_t stop = substitute_span(search, scratch, window, begin, more, part);
    out += part;
    if (!more && part.size() <= limit) break;
    const std::size_t context = stop > 0 ? stop - 1 : 0;
    offset += context;
    begin = stop - context;
  } while (true);
  return out;
}

// Every way of calling the search on `text` under `rules` gives what the
// straightforward search under them gives: whole, in pieces, cut by an
// output limit, copying another text through a map while matching through
// another, and beside a second text at once.
void expect_agrees_under(testing::SearchedDictionary& d, const std::string& text,
                         TranslationRules rules, std::mt19937& rng, const std::string& where) {
  static const TestMaps maps;
  std::uniform_int_distribution<std::size_t> piece(1, 8);
  const bool lines = piece(rng) % 2 == 0;
  const CaseRule* case_rule = rules.keep_case ? &ASCII_CASE : nullptr;
  const std::vector<DictEntry>& entries = d.dictionary->entries;
  const std::string expected =
      testing::reference_substitute(entries, text, text, nullptr, rules, lines);

  const std::string match = masked_match(text, rules, nullptr, lines, text.size() + 1);
  SubstitutionText whole{match, text, nullptr};
  whole.case_rule = case_rule;
  std::string got;
  substitute_span(d.search, d.scratch, whole, 0, false, got);
  ASSERT_EQ(got, expected) << where << ::testing::PrintToString(text) << " lines " << lines;

  const std::size_t size = piece(rng);
  ASSERT_EQ(substitute_in_pieces_under(
                d.search, d.scratch, masked_match(text, rules, nullptr, lines, size), text,
                case_rule, size, piece(rng) % 2 == 0 ? piece(rng) : SIZE_MAX),
            expected)
      << where << ::testing::PrintToString(text) << " in pieces of " << size;

  // Another text of the same length copied, its replacements shifted, the
  // text matched as seen through a map that changes words and quotes read
  // there.
  std::string source = text;
  for (char& c : source) c = static_cast<char>(c ^ 1);
  std::string seen = text;
  for (char& c : seen) c = static_cast<char>(maps.folded[static_cast<unsigned char>(c)]);
  const std::string folded_match = masked_match(text, rules, &maps.folded, lines, text.size() + 1);
  SubstitutionText through{folded_match, source, &maps.shifted, &maps.folded};
  through.case_rule = case_rule;
  std::string out;
  substitute_span(d.search, d.scratch, through, 0, false, out);
  ASSERT_EQ(out, testing::reference_substitute(entries, seen, source, &maps.shifted, rules, lines))
      << where << ::testing::PrintToString(text) << " through maps, lines " << lines;

  // Beside a second text, both scanned at once.
  const std::string other =
      random_word(rng, 40, std::string_view(QUOTED_ALPHABET, sizeof QUOTED_ALPHABET));
  const std::string other_match = masked_match(other, rules, nullptr, lines, other.size() + 1);
  std::vector<SubstitutionText> views{whole, SubstitutionText{other_match, other, nullptr}};
  views[1].case_rule = case_rule;
  std::vector<std::string> outs(2);
  std::vector<SubstitutionJob> jobs{SubstitutionJob{views[0], 0, false, outs[0]},
                                    SubstitutionJob{views[1], 0, false, outs[1]}};
  std::vector<std::size_t> stops(2);
  substitute_together(d.search, d.scratch, jobs, stops);
  ASSERT_EQ(outs[0], expected) << where << " together";
  ASSERT_EQ(outs[1], testing::reference_substitute(entries, other, other, nullptr, rules, lines))
      << where << " together" << ::testing::PrintToString(other);
}

// The straightforward search under the rules gives what the documentation
// shows, so that it judges the engines by the documented behaviour: the
// three translations of the documented title (its replacements here in
// small letters), a one-letter capital, mixed case, a
// keyword with no to-line, and a quote left open to the end of its line.
TEST(SubstituteDifferential, TheStraightforwardSearchFollowsTheDocumentedRules) {
  struct DocumentedCase {
    TranslationRules rules;
    bool lines;
    std::string text;
    std::string expected;
  };
  const std::vector<KeywordPair> entries = {{"total", "summe", false},
                                            {"{if", "{wenn", false},
                                            {"{let", "{setze", false},
                                            {"a", "ein", false},
                                            {"keep", "", true}};
  const DocumentedCase CASES[] = {
      {{false, false},
       true,
       R"(TOTAL: {IF A1>0}{let B1,"Total"})",
       R"(summe: {wenn A1>0}{setze B1,"summe"})"},
      {{true, false},
       true,
       R"(TOTAL: {IF A1>0}{let B1,"Total"})",
       R"(SUMME: {WENN A1>0}{setze B1,"Summe"})"},
      {{true, true},
       true,
       R"(TOTAL: {IF A1>0}{let B1,"Total"})",
       R"(SUMME: {WENN A1>0}{setze B1,"Total"})"},
      {{true, false}, true, "A a ToTal tOTAL KEEP Keep", "Ein ein summe summe KEEP Keep"},
      {{false, true}, true, "total \"total\ntotal \"total", "summe \"total\nsumme \"total"},
      {{false, true}, false, "total \"total\ntotal", "summe \"total\ntotal"},
  };
  const testing::SearchedDictionary d = testing::dictionary_from(entries);
  for (const DocumentedCase& c : CASES) {
    EXPECT_EQ(testing::reference_substitute(d.dictionary->entries, c.text, c.text, nullptr, c.rules,
                                            c.lines),
              c.expected)
        << c.text;
  }
}

// Random dictionaries and texts as above, a double quote among their bytes,
// under each rule and both, through every engine.
TEST(SubstituteDifferential, AgreesWithTheStraightforwardSearchUnderTheRules) {
  const std::string_view alphabet(QUOTED_ALPHABET, sizeof QUOTED_ALPHABET);
  for (const RuleSet& set : RULE_SETS) {
    std::mt19937 rng(20270104);
    std::uniform_int_distribution<int> count(0, 12);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int round = 0; round < 4000; ++round) {
      std::vector<KeywordPair> entries(count(rng));
      for (KeywordPair& entry : entries) {
        entry.from_word = random_word(rng, 4, alphabet);
        for (char& c : entry.from_word) {
          c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
          // A dictionary line holds neither its line end nor a NUL.
          if (c == '\n') c = 'b';
          if (c == '\0') c = 'a';
        }
        entry.to_word = random_word(rng, 5, alphabet);
        for (char& c : entry.to_word) {
          if (c == '\n' || c == '\0') c = 'B';
        }
        entry.keeps_occurrence = percent(rng) < 15;
      }
      testing::SearchedDictionary d =
          testing::dictionary_from(entries, EVERY_ENGINE[round % EVERY_ENGINE.size()]);
      for (int t = 0; t < 10; ++t) {
        expect_agrees_under(d, random_word(rng, 40, alphabet), set.rules, rng,
                            std::string(set.name) + ", round " + std::to_string(round) + " text ");
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

struct RulesShape {
  const char* name;
  std::size_t count;
  std::string_view starters;  // bytes outside words a tenth of the keywords begin with
  bool accented = false;      // words holding bytes beyond ASCII, which are no ASCII letters
};

// Dictionaries of words, some of two words and some after a byte outside
// words, large enough for the token automaton's filter (few words begin
// keywords) and for its sieve of cells (many do), with many starters, or
// with accented words, on a text of their keywords in every case, quoted
// and not, with open quotes: under each rule every engine gives what the
// straightforward search gives.
TEST(SubstituteDifferential, LargeDictionariesAgreeUnderTheRulesThroughEverySieve) {
  constexpr RulesShape SHAPES[] = {{"few first words", 300, "{"},
                                   {"many first words", 18000, "{"},
                                   {"sixteen starters", 3000, "{@#$.!%&*+-/:;<="},
                                   {"accented words", 3000, "", true}};
  for (const RulesShape& shape : SHAPES) {
    const std::size_t count = shape.count;
    std::mt19937 rng(static_cast<std::uint32_t>(count));
    std::uniform_int_distribution<int> percent(0, 99);
    auto word = [&] { return shaped_word(rng, 2, shape.accented); };
    std::vector<KeywordPair> entries(count);
    for (KeywordPair& entry : entries) {
      entry.from_word = percent(rng) < 10 ? word() + " " + word() : word();
      if (!shape.starters.empty() && percent(rng) < 10) {
        entry.from_word.insert(0, 1, shape.starters[percent(rng) % shape.starters.size()]);
      }
      // Some replacements of two words, opening with a byte that is no
      // letter.
      entry.to_word = word();
      if (percent(rng) < 20) entry.to_word = "(" + entry.to_word + ") " + word();
      entry.keeps_occurrence = percent(rng) < 5;
    }
    std::string text;
    std::uniform_int_distribution<std::size_t> pick(0, count - 1);
    constexpr std::string_view SEPARATORS[] = {" ", " ", ", ", "\n", "\"", " \"", "\" ", "s "};
    std::uniform_int_distribution<std::size_t> separator(0, std::size(SEPARATORS) - 1);
    while (text.size() < 1000) {
      std::string next = percent(rng) < 50 ? entries[pick(rng)].from_word : word();
      // In capitals, capitalised, in mixed case, or as the keyword has it.
      const int pattern = percent(rng);
      const std::size_t first = shape.starters.find(next[0]) == std::string_view::npos ? 0 : 1;
      for (std::size_t i = 0; i < next.size(); ++i) {
        const bool capital = pattern < 15 || (pattern < 30 && i == first) ||
                             (pattern >= 30 && pattern < 35 && i % 2 == 1);
        if (capital) next[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(next[i])));
      }
      text += next;
      text += SEPARATORS[separator(rng)];
    }
    for (const RuleSet& set : RULE_SETS) {
      for (const bool lines : {false, true}) {
        const std::string match = masked_match(text, set.rules, nullptr, lines, 97);
        SubstitutionText whole{match, text, nullptr};
        whole.case_rule = set.rules.keep_case ? &ASCII_CASE : nullptr;
        std::string expected;
        for (EngineChoice engine : EVERY_ENGINE) {
          testing::SearchedDictionary d = testing::dictionary_from(entries, engine);
          if (expected.empty()) {
            expected = testing::reference_substitute(d.dictionary->entries, text, text, nullptr,
                                                     set.rules, lines);
          }
          if (engine == EngineChoice::tokens) {
            ASSERT_EQ(d.search.tokens.root_filter.empty(), count > token_detail::FILTER_MOST_WORDS)
                << count;
          }
          std::string got;
          substitute_span(d.search, d.scratch, whole, 0, false, got);
          ASSERT_EQ(got, expected) << set.name << ", " << shape.name << ", engine "
                                   << static_cast<int>(engine) << ", lines " << lines;
          ASSERT_EQ(substitute_in_pieces_under(d.search, d.scratch, match, text, whole.case_rule,
                                               61, 200),
                    expected)
              << set.name << ", " << shape.name << " in pieces, engine "
              << static_cast<int>(engine);
        }
      }
    }
  }
}

// The shapes of keywords after a byte outside words, and a keyword longer
// than the first ring, under each rule: their texts quoted in places.
TEST(SubstituteDifferential, PairedAndLongKeywordsAgreeUnderTheRules) {
  std::string long_keyword = "cd ";
  while (long_keyword.size() < TextScratch::FIRST_RING_LIMIT + 100) long_keyword += "ab ";
  long_keyword += "cd";
  const std::vector<std::vector<std::string>> DICTIONARIES = {
      {"{", "{ab c", "ab"},
      {"{ab", "{ x", "{{", "{abcdefghijklmnop", "cd"},
      {"\xE9"
       "ab",
       " ab", ",cd", "~ab c", ".cd"},
      {"ab", "ab ab", long_keyword, "cd", "b"}};
  constexpr std::string_view PIECES[] = {"ab", "AB", "Ab", "aB",  "cd", "CD", "c",   "{",   " ",
                                         ",",  "\n", "\"", "\" ", "~",  ".",  "{ x", "\xE9"};
  std::mt19937 rng(104);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(PIECES) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  for (const std::vector<std::string>& keywords : DICTIONARIES) {
    std::vector<KeywordPair> entries;
    for (const std::string& keyword : keywords)
      entries.push_back(KeywordPair{keyword, "rX" + keyword.substr(0, 8), false});
    std::string text;
    while (text.size() < 3000) {
      std::string next = percent(rng) < 30 ? keywords[percent(rng) % keywords.size()]
                                           : std::string(PIECES[pick(rng)]);
      if (percent(rng) < 20) {
        for (char& c : next) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      text += next;
    }
    for (const RuleSet& set : RULE_SETS) {
      for (EngineChoice engine : EVERY_ENGINE) {
        testing::SearchedDictionary d = testing::dictionary_from(entries, engine);
        expect_agrees_under(d, text, set.rules, rng,
                            std::string(set.name) + ", " + keywords[0] + ", engine " +
                                std::to_string(static_cast<int>(engine)));
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace keyswap
