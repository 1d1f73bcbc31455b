// Writes the seed corpora of the fuzz targets from the test fixtures and the
// bundled examples: make_fuzz_seeds CORPUS_DIR EXAMPLES_DIR writes
// CORPUS_DIR/<target>/<name> for each seed below (missing example files are
// passed over). The seeds are rebuilt on every fuzz run, so nothing binary
// is kept in the repository.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/catalogue_bytes.h"
#include "support/worksheet_bytes.h"

namespace {

using namespace keyswap::testing;
using namespace std::string_literals;
namespace fs = std::filesystem;

// Builds fuzz inputs as exact byte strings and writes each to its own file. Each seed function
// fills a map from file name to bytes, mostly one well-formed input beside variants cut, altered
// or extended at a chosen place, and hands the entries to write_seed. The substitute and worksheet
// functions first try to add seeds made from example files. The functions share no changing state
// and write to separate folders, so their order in main does not matter.
const std::string SEPARATOR = "\x1F\x1F";  // between the parts of a fuzz_substitute input

// Returns false with `bytes` untouched when the file does not open. An empty file that opens
// counts as read and gives an empty string.
bool read_example(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Creates missing parent folders too, and does nothing for those already there. An existing seed
// of the same name is replaced whole. Binary mode and the explicit size keep line ends and NUL
// bytes exactly as built.
void write_seed(const fs::path& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first, the order in which the catalogue parser's word_at reads: 0xAD9C becomes 9C AD.
// The result is two bytes long even for 0, because the braces build the string from characters and
// not from NUL-terminated text.
std::string word(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

void catalogue_seeds(const fs::path& dir) {
  const std::string valid = test_catalogue_bytes();
  // Six bytes, ending just before the group count, so each seed built on it supplies its own count
  // next.
  const std::string header = word(0xAD9C) + word(1) + word(1);
  // The parser's header takes 8 bytes, so a cut at 11 ends three bytes after it. In
  // zero_size_group_then_block the sizes are 0 and 4: group 0 takes no bytes, and group 1's block
  // is offset 2 followed by "a" and its NUL. In many_groups 65535 groups need a size table of
  // 131070 bytes but only 16 follow, so parsing stops with a short read before any block is
  // allocated.
  const std::map<std::string, std::string> seeds = {
      {"test_catalogue", valid},
      {"three_bytes", valid.substr(0, 3)},
      {"reversed_magic", word(0x9CAD) + word(1) + valid.substr(4)},
      {"second_word_2", word(0xAD9C) + word(1) + word(2) + valid.substr(6)},
      {"no_groups", header + word(0)},
      {"inside_size_table", valid.substr(0, 11)},
      {"last_block_short", valid.substr(0, valid.size() - 1)},
      {"trailing_bytes", valid + "after"},
      {"zero_size_group_then_block", header + word(2) + word(0) + word(4) + word(2) + "a" + '\0'},
      // Offsets outside the block, a text without its NUL, a huge count.
      {"offset_outside", header + word(1) + word(4) + word(2) + word(0x7777)},
      {"text_without_nul", header + word(1) + word(4) + word(2) + "ab"},
      {"many_groups", header + word(0xFFFF) + std::string(16, '\0')},
      {"two_groups", catalogue_bytes({{0x0000, "zero"}, {0x0102, "one-two"}})},
  };
  // A map holds one entry for each name, so a seed added under a name already in the list would be
  // lost without an error.
  for (const auto& [name, bytes] : seeds) write_seed(dir, name, bytes);
}

void substitute_seeds(const fs::path& dir, const fs::path& examples) {
  std::string english;
  std::string german;
  std::string letter;
  // Each of these seeds needs all three files, so one missing file drops all three seeds, while
  // the map below is still written.
  if (read_example(examples / "english.dic", english) &&
      read_example(examples / "german.dic", german) &&
      read_example(examples / "letter.txt", letter)) {
    // The three seeds differ only in their first byte; the dictionaries and the letter after it
    // are the same.
    write_seed(dir, "examples", "\x08" + english + SEPARATOR + german + SEPARATOR + letter);
    write_seed(dir, "examples_trie", "\x01" + english + SEPARATOR + german + SEPARATOR + letter);
    write_seed(dir, "examples_tokens", "\x12" + english + SEPARATOR + german + SEPARATOR + letter);
  }
  // A hex escape takes in every hex digit that follows, which is why "\x06" and "a" are separate
  // literals: joined, they would read as the one escape \x06a. The zero first byte of overlaps is
  // built as std::string(1, '\0'), since a plain literal starting with NUL would convert to an
  // empty string. The s suffix likewise keeps the text after the NUL in its last part.
  const std::map<std::string, std::string> seeds = {
      {"boundaries", "\x02if\nthen\n" + SEPARATOR + "wenn\ndann\n" + SEPARATOR +
                         "elif if then thenif elif then if IF"},
      {"no_to_line", "\x04print\r\nx\r\n" + SEPARATOR + "\r\n" + SEPARATOR + "PRINT x print"},
      {"cr_and_eof",
       "\x06"
       "a\rb\r\n\r\nc\x1A"
       "d\n" +
           SEPARATOR + "1\n2\n3\n" + SEPARATOR + "a\rb c d a\rb\r\n"},
      {"overlaps", std::string(1, '\0') + "ab\nabab\nb\nba\n" + SEPARATOR + "X\nYY\n\nZ\n" +
                       SEPARATOR +
                       "abababa bab ab\0ab \x80"
                       "ab\xE9"s},
      {"empty_keyword", "\x0A\nif\n" + SEPARATOR + "never\nwenn\n" + SEPARATOR + "if"},
  };
  for (const auto& [name, bytes] : seeds) write_seed(dir, name, bytes);
}

void worksheet_seeds(const fs::path& dir, const fs::path& examples) {
  std::string example;
  // This seed depends on a single file, so its absence leaves out nothing else.
  if (read_example(examples / "macros.wsf", example)) write_seed(dir, "macros_wsf", example);
  const std::string v4 = version_record(VERSION_4);
  const std::string v16 = version_record(VERSION_16);
  // macros_v4 and version_16 each mix in a label record of the other version's type, and
  // version_16 also has bytes after its end record. five_bytes needs the s suffix: without it the
  // leading NUL would end the text and leave an empty seed.
  const std::map<std::string, std::string> seeds = {
      {"worked_example", v4 + label_record(LABEL_V4, "{copy}") + end_record()},
      {"macros_v4", v4 + label_record(LABEL_V4, "'{copy A1..B5}{let C1,3}") +
                        record_bytes(14, std::string(13, '\x07')) +
                        label_record(LABEL_V4, "'{goto}B7~") +
                        label_record(LABEL_V4, "Total \x80\xE9 M\xE4rz", DEFAULT_LEADING, "tail") +
                        label_record(LABEL_V16, "{if A1>0}") + end_record()},
      {"version_16", v16 + label_record(LABEL_V16, "{if A1>0}{branch \\x}\nend") +
                         label_record(LABEL_V4, "{copy}") + end_record() + "after"},
      {"version_6", version_record(VERSION_6) + label_record(LABEL_V4, "{copy}") + end_record()},
      {"other_kind", version_record(0) + label_record(LABEL_V16, "") + end_record()},
      {"label_without_nul", v4 + record_bytes(LABEL_V4, "\1\2\3\4\5{let x"s) +
                                record_bytes(LABEL_V4, "abc") + end_record()},
      {"long_record", v4 + record_bytes(3, std::string(1200, 'r')) + end_record()},
      {"end_record_with_body", v4 + record_bytes(1, "body") + "ignored"},
      {"no_end_record", v4 + label_record(LABEL_V4, "{copy}")},
      {"cut_header", v4 + label_record(LABEL_V4, "{copy}") + "\x01\x00\x00"},
      {"cut_body", v4 + record_bytes(LABEL_V4, 40, std::string(DEFAULT_LEADING) + "{copy")},
      {"five_bytes", "\0\0\2\0\4"s},
  };
  for (const auto& [name, bytes] : seeds) write_seed(dir, name, bytes);
}

void translator_file_seeds(const fs::path& dir) {
  // The two TBX seeds use different element names for the same nesting: termEntry, langSet and tig
  // in one, conceptEntry, langSec and termSec in the other. The po seed has a fuzzy entry whose
  // msgstr is split over two quoted strings, "Sum" and "me\n", then an obsolete `#~` line. The
  // entity seed declares an entity inside the document and uses it.
  const std::map<std::string, std::string> seeds = {
      {"tbx_2008",
       "<?xml version=\"1.0\"?>\n<martif type=\"TBX\"><text><body><termEntry>"
       "<langSet xml:lang=\"en\"><tig><term>Total</term></tig></langSet>"
       "<langSet xml:lang=\"de\"><tig><term>Summe</term><termNote "
       "type=\"administrativeStatus\">preferredTerm-admn-sts</termNote></tig></langSet>"
       "</termEntry></body></text></martif>\n"},
      {"tbx_2019",
       "<tbx><text><body><conceptEntry><descrip type=\"translate\">no</descrip>"
       "<langSec xml:lang=\"en\"><termSec><term>ACME</term></termSec></langSec>"
       "<langSec xml:lang=\"de\"><termSec><term>x</term></termSec></langSec>"
       "</conceptEntry></body></text></tbx>"},
      {"xliff",
       "<xliff version=\"1.2\"><file><body><trans-unit id=\"1\"><source>total</source>"
       "<target state=\"needs-translation\">Summe</target></trans-unit></body></file></xliff>"},
      {"po",
       "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
       "#, fuzzy\nmsgid \"total\"\nmsgstr \"Sum\"\n\"me\\n\"\n#~ msgid \"x\"\n"},
      {"entity", "<!DOCTYPE martif [<!ENTITY a \"b\">]><martif>&a;</martif>"},
  };
  for (const auto& [name, bytes] : seeds) write_seed(dir, name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before any path is used, so a wrong call writes nothing and ends with status 2.
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS_DIR EXAMPLES_DIR\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  const fs::path examples = argv[2];
  // Each folder name must stay distinct, or seeds of the same name from two functions would
  // overwrite each other.
  catalogue_seeds(corpus / "fuzz_catalogue");
  substitute_seeds(corpus / "fuzz_substitute", examples);
  worksheet_seeds(corpus / "fuzz_worksheet", examples);
  translator_file_seeds(corpus / "fuzz_translator_files");
  return 0;
}
