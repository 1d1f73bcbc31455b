// Drives the core interface over the bundled example and over small
// worksheets built here from bytes, the same program natively and compiled
// to WebAssembly (run under node), so the two builds can be compared:
//
//   api_check EXAMPLES_DIR [OUT_DIR]
//
// writes one line per case (its status, counts and a hash of its output)
// to standard output and, with OUT_DIR, each example's output to a file
// there, to compare with what the command writes. It checks the answers it
// knows itself and exits 1 when one differs.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/keyswap.h"

namespace {

using keyswap::ByteSink;
using keyswap::Input;
using keyswap::Status;

// Counted rather than acted on at once, so that one run shows several differences; main turns the
// count into the exit status.
int failures = 0;

// Complaints go to standard error, which keeps standard output to the case lines that are compared
// between the two builds.
void expect(bool holds, std::string_view what) {
  if (holds) return;
  std::cerr << "api_check: " << what << '\n';
  ++failures;
}

// A file that cannot be opened reads as an empty string, without an error of its own; for the
// examples the checks on the translations then have to show it.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// 64-bit FNV-1a: each byte is xored in before the multiplication, which wraps modulo 2^64. The
// cast matters because char may be signed on one platform and not on another; a byte such as 0xFF
// would then be sign-extended and the builds would print different hashes. Empty input gives the
// starting value.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  return hash;
}

// The failure may be dereferenced only once ok() has returned false. A nonzero message number is
// shown as a number; with 0 the failure's own text is quoted instead.
std::string shown(const Status& status) {
  if (status.ok()) return "ok";
  const keyswap::RunFailure& failure = *status.failure;
  std::string text = failure.message != 0 ? "message " + std::to_string(failure.message)
                                          : "\"" + failure.text + "\"";
  const std::string line = keyswap::failure_line(failure);
  if (!line.empty()) text += " / " + line;
  return text;
}

// Prints the counted bytes_out beside the real size of the output, so a disagreement between them
// can be seen. Hex mode sticks to the stream, so std::dec has to restore it for the counts of the
// next case.
void report(std::string_view name, const Status& status, const keyswap::FileCounts& counts,
            std::string_view output) {
  std::cout << name << ": " << shown(status) << "; labels " << counts.labels << ", changed "
            << counts.labels_changed << ", replacements " << counts.replacements << ", in "
            << counts.bytes_in << ", out " << counts.bytes_out << " = " << output.size()
            << " bytes, hash " << std::hex << fnv1a(output) << std::dec << '\n';
}

// A record: type, length, body, as the worksheet stores them.
std::string record(std::uint16_t type, std::string_view body) {
  std::string bytes;
  // Type and length are two bytes each, low byte first, whatever the byte order of the machine.
  // The label "{copy}" has a body of 5 + 6 + 1 = 12 bytes, so its record starts 0F 00 0C 00. A
  // body must stay below 65536 bytes for its length to fit.
  bytes += static_cast<char>(type & 0xFF);
  bytes += static_cast<char>(type >> 8);
  bytes += static_cast<char>(body.size() & 0xFF);
  bytes += static_cast<char>(body.size() >> 8);
  bytes += body;
  return bytes;
}

// A version-4 label in cell C2 (column 2, row 1).
std::string label_v4(std::string_view text) {
  // The length 5 is needed because the literal holds NUL bytes; without it the string would end
  // after FF 02. Column and row follow the first byte, low byte first: 02 00 and 01 00.
  std::string body("\xFF\x02\x00\x01\x00", 5);
  body += text;
  body += '\0';
  return record(0x0F, body);
}

const std::string VERSION_4 = record(0x00, std::string("\x04\x04", 2));
// The body begins with a NUL, so its length is given explicitly here too.
const std::string VERSION_6 = record(0x00, std::string("\x00\x06", 2));
const std::string END = record(0x01, "");

// Translates the worksheet from memory first and keeps the result, which then serves as the
// reference for the same worksheet read from a stream.
void check_examples(const keyswap::SearchEngine& search, const std::string& examples,
                    const std::string& out_dir) {
  std::string sheet_out;
  const std::string sheet = read_file(examples + "/macros.wsf");
  const keyswap::Translation sheet_done = keyswap::translate_worksheet(
      search, Input{sheet, nullptr, "macros.wsf"}, keyswap::append_to(sheet_out));
  report("example worksheet", sheet_done.status, sheet_done.counts, sheet_out);
  expect(sheet_done.status.ok() && sheet_done.counts.replacements > 0,
         "the example worksheet translates");

  // The same worksheet read from a stream, and the example text.
  std::FILE* stream = std::fopen((examples + "/macros.wsf").c_str(), "rb");
  std::string stream_out;
  const keyswap::Translation stream_done = keyswap::translate_worksheet(
      search, Input{{}, stream, "macros.wsf"}, keyswap::append_to(stream_out));
  // The stream is still owned here after the translation, and fclose must not be given a null
  // pointer if the file could not be opened.
  if (stream != nullptr) std::fclose(stream);
  expect(stream_done.status.ok() && stream_out == sheet_out,
         "a worksheet read from a stream translates as from memory");

  std::string text_out;
  const std::string text = read_file(examples + "/letter.txt");
  const keyswap::Translation text_done = keyswap::translate_text(
      search, Input{text, nullptr, "letter.txt"}, keyswap::append_to(text_out));
  report("example text", text_done.status, text_done.counts, text_out);
  expect(text_done.status.ok(), "the example text translates");

  std::string listing;
  const Status listed = keyswap::list_worksheet_labels(Input{sheet, nullptr, "macros.wsf"},
                                                       keyswap::append_to(listing));
  report("example listing", listed, {}, listing);
  expect(listed.ok() && !listing.empty(), "the example worksheet lists");

  if (!out_dir.empty()) {
    write_file(out_dir + "/macros.wsf", sheet_out);
    write_file(out_dir + "/letter.txt", text_out);
    write_file(out_dir + "/macros.lst", listing);
  }
}

void check_fixtures(const keyswap::SearchEngine& search) {
  struct Case {
    const char* name;
    std::string worksheet;
    bool ok;
  };
  // "cut short" differs from the worked example only in lacking the END record, and the version 6
  // case only in its first record, so each refusal has a single cause.
  const std::vector<Case> cases = {
      {"worked example", VERSION_4 + label_v4("{copy}") + END, true},
      {"version 6 refused", VERSION_6 + label_v4("{copy}") + END, false},
      {"cut short", VERSION_4 + label_v4("{copy}"), false},
      {"not a worksheet", "plain text\n", false},
  };
  for (const Case& one : cases) {
    std::string out;
    const keyswap::Translation done = keyswap::translate_worksheet(
        search, Input{one.worksheet, nullptr, one.name}, keyswap::append_to(out));
    report(one.name, done.status, done.counts, out);
    expect(done.status.ok() == one.ok, std::string(one.name) + ": status");
  }

  // A sink that refuses its bytes fails the translation as a full disk does.
  const ByteSink refusing = [](std::string_view) { return false; };
  // cases[0] is the worksheet that translated above, so only the sink can make this run fail.
  const keyswap::Translation refused =
      keyswap::translate_worksheet(search, Input{cases[0].worksheet, nullptr, "sheet"}, refusing);
  // The system's words for the failed write differ between C libraries.
  Status without_reason = refused.status;
  if (!without_reason.ok()) without_reason.failure->reason = "(the system's reason)";
  report("refusing sink", without_reason, refused.counts, "");
  expect(!refused.status.ok() && refused.status.failure->text == "File write Error",
         "a refusing sink fails with File write Error");
}

void check_coverage() {
  // One keyword that grows a label past what a version-4 worksheet shows.
  const std::string long_word(250, 'x');
  keyswap::LoadedDictionary loaded = keyswap::load_dictionary_bytes("a\r\n", long_word + "\r\n");
  expect(loaded.status.ok(), "a dictionary loads from bytes");
  // Without a loaded dictionary there is nothing to build the search over, so the rest is left
  // out; the failure is already counted.
  if (!loaded.status.ok()) return;
  keyswap::BuiltSearch built = keyswap::build_search_over(*loaded.dictionary);
  // Records count from 1 and labels from 0: the version is record 1, "b" is record 2 and label 0,
  // and "a" is record 3 and label 1. "b" has no entry and stays short, so one label is over the
  // limit.
  const std::string sheet = VERSION_4 + label_v4("b") + label_v4("a") + END;
  const keyswap::Coverage coverage =
      keyswap::gather_coverage(*built.search, Input{sheet, nullptr, "long.wsf"});
  report("coverage", coverage.status, coverage.counts, "");
  for (const keyswap::OverLimitLabel& label : coverage.over_limit) {
    std::cout << "  over limit: label " << label.label << ", record " << label.record << ", column "
              << label.column << ", row " << label.row << ", length " << label.length << " of "
              << label.limit << '\n';
  }
  expect(coverage.over_limit.size() == 1 && coverage.over_limit[0].label == 1 &&
             coverage.over_limit[0].record == 3 && coverage.over_limit[0].column == 2 &&
             coverage.over_limit[0].row == 1 && coverage.over_limit[0].length == 250 &&
             coverage.over_limit[0].limit == 239,
         "coverage finds the one label over the limit, in record 3, cell C2");

  // The second dictionary is plain text, so the refusal must come from the worksheet bytes given
  // as the first.
  const keyswap::LoadedDictionary sheet_as_dictionary =
      keyswap::load_dictionary_bytes(sheet, "x\r\n", "long.wsf", "to.dic");
  std::cout << "worksheet as dictionary: " << shown(sheet_as_dictionary.status) << '\n';
  expect(!sheet_as_dictionary.status.ok(), "a worksheet is refused as a dictionary");
}

}  // namespace

// Exits with 2 when the folder is not given, 1 when a check fails or the example dictionary or its
// search cannot be set up, and 0 otherwise. Those two steps end the run at once because the
// examples and fixtures need the search.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: api_check EXAMPLES_DIR [OUT_DIR]\n";
    return 2;
  }
  const std::string examples = argv[1];
  const std::string out_dir = argc > 2 ? argv[2] : "";
  const std::string english = examples + "/english.dic";
  const std::string german = examples + "/german.dic";
  keyswap::LoadedDictionary loaded =
      keyswap::load_dictionary_files(english.c_str(), german.c_str());
  std::cout << "example dictionary: " << shown(loaded.status) << '\n';
  if (!loaded.status.ok()) return 1;
  keyswap::BuiltSearch built = keyswap::build_search_over(*loaded.dictionary);
  expect(built.status.ok(), "the search builds");
  if (!built.status.ok()) return 1;
  check_examples(*built.search, examples, out_dir);
  check_fixtures(*built.search);
  check_coverage();
  // The second file is the one that loaded above, so the missing first file alone accounts for the
  // refusal. This relies on the examples folder having no missing.dic.
  const keyswap::LoadedDictionary missing =
      keyswap::load_dictionary_files((examples + "/missing.dic").c_str(), german.c_str());
  std::cout << "missing dictionary: " << shown(missing.status) << '\n';
  expect(!missing.status.ok(), "a missing dictionary is refused");
  return failures == 0 ? 0 : 1;
}
