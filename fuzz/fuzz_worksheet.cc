// Both worksheet runs over any bytes, checked against a direct reading of
// the record stream.
//
// Each input is written to a temporary file and run through the command's
// own worksheet runs: the translation with a small fixed dictionary, then
// the listing. A model walks the same bytes record by record and says what
// each run must do: refuse a version-6 worksheet before creating anything;
// end with "File Read Error" when the stream runs out before its end
// record (or "Label too long" when a label grows past the largest record
// first); otherwise write exactly the translated worksheet and exactly the
// listing. The worksheet itself must never change.
//
// The runs end their failures through fatal_error, which exits. This target
// links its own fatal_error (and fatal_error_about) in place of the command's: it throws, the run's
// owners close their streams on the way out, and the fuzzer goes on.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "dictionary/dictionary.h"
#include "fatal/diagnostic.h"
#include "fatal/fatal_error.h"
#include "main/worksheet_runs.h"
#include "search/reference_substitute.h"
#include "worksheet/charset.h"

namespace keyswap {

namespace fuzzing {
struct FatalExit {
  std::string text;
};
}  // namespace fuzzing

void fatal_error(std::string_view text) { throw fuzzing::FatalExit{std::string(text)}; }
void fatal_error_about(std::string_view text, std::string_view, std::string_view) {
  throw fuzzing::FatalExit{std::string(text)};
}
void fatal_error_about(std::string_view text, std::string_view) {
  throw fuzzing::FatalExit{std::string(text)};
}

}  // namespace keyswap

namespace keyswap::fuzzing {
namespace {

// Macro keywords and ordinary words; a replacement of another length, one
// with a PC code page letter (0x84) that comes back as a worksheet code, an
// empty to-line, and a last keyword without a to-line.
constexpr std::string_view FROM_DICTIONARY =
    "{copy\r\n{let\r\n{goto}\r\nif\r\nTotal\r\nm\x84rz\r\n{branch\r\nend\r\n";
constexpr std::string_view TO_DICTIONARY =
    "{kopieren\r\n{lass\r\n{gehe}\r\nwenn\r\n\r\nm\x84rz!\r\n{verzweige\r\n";

struct Paths {
  std::string dir;
  std::string worksheet, translated, listing, from, to;
};

Paths paths;
Dictionary fixed_dictionary;  // the fixed dictionary, its entries in list order

std::string read_whole(const std::string& name, bool& exists) {
  std::string bytes;
  FilePtr file(std::fopen(name.c_str(), "rb"));
  exists = file != nullptr;
  if (!file) return bytes;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, got);
  return bytes;
}

void write_whole(const std::string& name, std::string_view bytes) {
  FilePtr file(std::fopen(name.c_str(), "wb"));
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    finding("cannot write a fuzz fixture");
  }
}

void remove_files() {
  for (const std::string* name :
       {&paths.worksheet, &paths.translated, &paths.listing, &paths.from, &paths.to}) {
    std::remove(name->c_str());
  }
  ::rmdir(paths.dir.c_str());
}

unsigned word_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void put_word(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

std::string mapped(const ByteMap& table, std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(translate_char(&table, static_cast<unsigned char>(c)));
  return out;
}

// What both runs must produce for one worksheet.
struct Expected {
  bool refused = false;         // a version-6 worksheet
  std::string translate_fatal;  // empty: the translation completes
  std::string list_fatal;       // empty: the listing completes
  std::string translated;
  std::string listing;
};

Expected model(std::string_view sheet) {
  Expected expected;
  const bool long_enough = sheet.size() >= 6;
  const unsigned version = long_enough ? word_at(sheet, 4) : 0xFFFFFFFF;
  if (version == 0x0600) {
    expected.refused = true;
    return expected;
  }
  const bool version_4 = version == 0x0404 || version == 0x0405 || version == 0x0406;
  const unsigned label_type = version_4 ? 15 : 22;
  std::size_t at = 0;
  for (;;) {
    if (sheet.size() - at < 4) break;
    const unsigned type = word_at(sheet, at);
    const std::size_t length = word_at(sheet, at + 2);
    if (sheet.size() - at - 4 < length) break;
    std::string_view body = sheet.substr(at + 4, length);
    at += 4 + length;
    if (type != label_type) {
      if (expected.translate_fatal.empty())
        expected.translated.append(sheet.substr(at - 4 - length, 4 + length));
      if (type == 1) return expected;
      continue;
    }
    // A label: five leading bytes, the text up to its NUL, the rest. A body
    // without a NUL from byte 5 on has its remaining bytes as its text.
    std::string_view leading = body.substr(0, std::min<std::size_t>(5, body.size()));
    std::string_view after = body.size() > 5 ? body.substr(5) : std::string_view();
    std::size_t nul = after.find('\0');
    std::string_view text = after.substr(0, nul);
    std::string listed = version_4 ? mapped(sheet_to_pc, text) : std::string(text);
    for (char c : listed) {
      if (c == '\n') expected.listing += '\r';
      expected.listing += c;
    }
    expected.listing += "\r\n\r\n";
    if (!expected.translate_fatal.empty()) continue;
    if (nul == std::string_view::npos || text.empty()) {
      expected.translated.append(sheet.substr(at - 4 - length, 4 + length));
      continue;
    }
    std::string match = version_4 ? mapped(sheet_to_pc, text) : std::string(text);
    std::string new_body(leading);
    new_body += testing::reference_substitute(fixed_dictionary.entries, match, text,
                                              version_4 ? &pc_to_sheet : nullptr);
    new_body += '\0';
    new_body.append(after.substr(nul + 1));
    if (new_body.size() > 0xFFFF) {
      expected.translate_fatal = std::string(LABEL_TOO_LONG);
      continue;
    }
    put_word(expected.translated, label_type);
    put_word(expected.translated, new_body.size());
    expected.translated += new_body;
  }
  // The stream ran out before its end record.
  if (expected.translate_fatal.empty()) expected.translate_fatal = std::string(FILE_READ_ERROR);
  expected.list_fatal = std::string(FILE_READ_ERROR);
  return expected;
}

struct Outcome {
  int status = 0;
  std::string fatal;  // the fatal_error text, empty when the run returned
};

template <typename Run>
Outcome guarded(Run run) {
  try {
    return Outcome{run(), ""};
  } catch (const FatalExit& exit) {
    return Outcome{1, exit.text};
  }
}

void check_run(const Outcome& outcome, const std::string& fatal, const std::string& file,
               const std::string& want, const char* what) {
  if (outcome.fatal != fatal) finding(what);
  if (!fatal.empty()) return;
  if (outcome.status != 0) finding(what);
  bool exists = false;
  if (read_whole(file, exists) != want || !exists) finding(what);
}

}  // namespace
}  // namespace keyswap::fuzzing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace keyswap;
  using namespace keyswap::fuzzing;
  // Messages would flood the fuzzer's own report.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) finding("cannot silence stdout");
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/keyswap-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) finding("cannot make a temporary directory");
  paths.dir = pattern;
  paths.worksheet = pattern + "/sheet.wsf";
  paths.translated = pattern + "/out.wsf";
  paths.listing = pattern + "/sheet.lst";
  paths.from = pattern + "/from.dic";
  paths.to = pattern + "/to.dic";
  write_whole(paths.from, FROM_DICTIONARY);
  write_whole(paths.to, TO_DICTIONARY);
  FilePtr from = stream_over(FROM_DICTIONARY);
  FilePtr to = stream_over(TO_DICTIONARY);
  load_dictionary(fixed_dictionary, from.get(), to.get());
  std::atexit(remove_files);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keyswap;
  using namespace keyswap::fuzzing;
  std::string_view sheet(reinterpret_cast<const char*>(data), size);
  write_whole(paths.worksheet, sheet);
  std::remove(paths.translated.c_str());
  std::remove(paths.listing.c_str());
  const Expected expected = model(sheet);

  Outcome translation = guarded([] {
    return translate_worksheet_file(paths.worksheet.c_str(), paths.translated.c_str(),
                                    paths.from.c_str(), paths.to.c_str());
  });
  Outcome listing = guarded([] { return list_worksheet(paths.worksheet.c_str()); });

  bool exists = false;
  if (read_whole(paths.worksheet, exists) != sheet) finding("the worksheet changed");
  if (expected.refused) {
    if (translation.status != 1 || !translation.fatal.empty() || listing.status != 1 ||
        !listing.fatal.empty()) {
      finding("a version-6 worksheet was not refused");
    }
    read_whole(paths.translated, exists);
    if (exists) finding("a refused translation created its output");
    read_whole(paths.listing, exists);
    if (exists) finding("a refused listing created its listing");
    return 0;
  }
  check_run(translation, expected.translate_fatal, paths.translated, expected.translated,
            "the translation differs from the model");
  check_run(listing, expected.list_fatal, paths.listing, expected.listing,
            "the listing differs from the model");
  return 0;
}
