/*
 * Turns the records of a CSV glossary into the text of two dictionaries. import_glossary pulls
 * records from the reader one at a time, decides whether the first is a header, and gives the
 * others to add_record, which checks and converts both terms through add_term. Bad terms are
 * collected and reading goes on; a fault of the reader, a read error or too large a result ends
 * it. The two texts match line for line only while there is no fault, so callers must look at the
 * faults before using them.
 */
#include "dictionary_tool/glossary_import.h"

#include <optional>

#include "dictionary/ascii.h"
#include "dictionary_tool/dictionary_source.h"
#include "dictionary_tool/input_files.h"
#include "dictionary_tool/language_names.h"
#include "encoding/utf8.h"
#include "i18n/localized.h"
#include "platform/file.h"

namespace keyswap {

namespace {

// The names a header gives its columns, each between bars: one string the
// lookup searches, rather than a list the compiler unrolls into pieces of
// words held in the code.
constexpr std::string_view COLUMN_NAMES =
    "|source|target|from|to|term|translation|keyword|replacement|original|source term|target "
    "term|";

std::string lowered_trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return ascii_lowered(text);
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_letter_or_digit(char c) { return is_letter(c) || (c >= '0' && c <= '9'); }

// Accepts two or three letters, then subtags of 2 to 8 letters or digits. "en-us" passes, while
// "en-" fails because its subtag is empty. The shape alone counts, so a short word such as "cat"
// passes as well.
bool looks_like_language_tag(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_letter(text[at])) ++at;
  if (at < 2 || at > 3) return false;
  while (at < text.size()) {
    if (text[at] != '-' && text[at] != '_') return false;
    const std::size_t start = ++at;
    while (at < text.size() && is_letter_or_digit(text[at])) ++at;
    if (at - start < 2 || at - start > 8) return false;
  }
  return true;
}

bool is_column_name(std::string_view field) {
  const std::string name = lowered_trimmed(field);
  // A name holding a bar is kept out of the search, as "from|to" would otherwise match across two
  // neighbouring entries.
  if (!name.empty() && name.find('|') == std::string::npos &&
      COLUMN_NAMES.find("|" + name + "|") != std::string_view::npos) {
    return true;
  }
  return looks_like_language_tag(name) || is_language_name(field);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One word with a capital first letter and no digit, as a column's name
// is often written.
bool looks_like_a_name(std::string_view field) {
  const std::string_view word = trimmed(field);
  if (word.empty() || word.find_first_of(" \t0123456789") != std::string_view::npos) return false;
  // Takes the whole first character, which may be several bytes long, and at least one byte when
  // the sequence length comes back as 0.
  const std::size_t first = std::max<std::size_t>(utf8_sequence_length(word, 0), 1);
  const std::string_view letter = word.substr(0, first);
  // A character counts as a capital when lowering changes it.
  return small_letters(letter) != letter;
}

GlossaryFault fault_at(const GlossaryPlace& place, std::string reason) {
  return GlossaryFault{static_cast<std::size_t>(place.offset), place.line, place.column,
                       std::move(reason)};
}

std::string too_long(std::size_t bytes, CodePage page) {
  return localized_format(
      "the term is %s bytes in %s; a dictionary line holds at most %s",
      {std::to_string(bytes), code_page_title(page), std::to_string(LONGEST_DICTIONARY_LINE)});
}

// Checks one term and appends its converted bytes and a LF to `out`.
// Returns the fault of the term, if it has one.
std::optional<GlossaryFault> add_term(const KeptField& field, CodePage page, std::string& out) {
  const std::string& text = field.text;
  // These bytes are looked for before the conversion, while an offset in the text can still be
  // traced to its line and column in the glossary.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      return fault_at(place_in_field(field, i),
                      localized("a line end inside a term, which a dictionary line cannot hold"));
    }
    if (c == '\0') {
      return fault_at(place_in_field(field, i),
                      localized("a NUL byte inside a term ends its dictionary line"));
    }
    if (c == '\x1A') {
      return fault_at(place_in_field(field, i),
                      localized("U+001A inside a term ends a dictionary file where it stands"));
    }
  }
  // A term too long to keep is only told of: by the first byte no line
  // holds, else by its length (its characters, in a single-byte page).
  if (field.cut) {
    if (field.control) {
      return fault_at(
          field.control_place,
          field.control_byte == '\0'
              ? localized("a NUL byte inside a term ends its dictionary line")
          : field.control_byte == '\x1A'
              ? localized("U+001A inside a term ends a dictionary file where it stands")
              : localized("a line end inside a term, which a dictionary line cannot hold"));
    }
    return fault_at(field.start,
                    too_long(page == CodePage::none ? field.length : field.characters, page));
  }
  std::string converted;
  if (std::optional<ConversionFault> fault = from_utf8(page, text, converted)) {
    return fault_at(place_in_field(field, fault->at), fault->reason);
  }
  // The loop above has ruled out this byte in the text itself, so here it can only come from
  // converting another character.
  if (converted.find('\x1A') != std::string::npos) {
    return fault_at(field.start, localized_format("the term holds a character that %s stores "
                                                  "as the byte 0x1A, which ends a dictionary file",
                                                  {code_page_title(page)}));
  }
  // Measured after the conversion, since that is what the dictionary line will hold: 117 bytes
  // pass, 118 do not.
  if (converted.size() > LONGEST_DICTIONARY_LINE) {
    return fault_at(field.start, too_long(converted.size(), page));
  }
  // Reached only when every check has passed, so a faulty term leaves `out` untouched.
  out += converted;
  out += '\n';
  return std::nullopt;
}

void add_fault(ImportedGlossary& glossary, GlossaryFault fault) {
  if (glossary.faults.size() < FAULTS_KEPT) {
    glossary.faults.push_back(std::move(fault));
  } else {
    ++glossary.faults_left_out;
  }
}

// Adds the record's two terms; false when the dictionaries would pass what
// keyswap loads, which ends the import.
bool add_record(ImportedGlossary& glossary, const GlossaryRecord& record,
                const ImportOptions& options) {
  // With columns 1 and 3 chosen, a record of two fields is a fault. It returns true all the same,
  // so that later records are still checked.
  const std::size_t widest = std::max(options.from_column, options.to_column);
  if (record.fields < widest) {
    add_fault(glossary,
              fault_at(record.start,
                       fill_format(localized_count("the record has %s column, none numbered %s",
                                                   "the record has %s columns, none numbered %s",
                                                   record.fields),
                                   {std::to_string(record.fields), std::to_string(widest)})));
    return true;
  }
  // A record with just one empty term is kept and gives an empty line on that side.
  if (record.from.text.empty() && record.to.text.empty()) return true;
  bool added = true;
  // The second term is checked even if the first has failed, so both faults are told. One text may
  // then be a line longer than the other, which does no harm as a fault prevents the writing.
  for (const KeptField* term : {&record.from, &record.to}) {
    std::string& out = term == &record.from ? glossary.from : glossary.to;
    if (std::optional<GlossaryFault> fault = add_term(*term, options.page, out)) {
      add_fault(glossary, std::move(*fault));
      added = false;
    }
  }
  if (added) ++glossary.pairs;
  // Each line is stored with CR LF.
  const std::uint64_t written = std::max(glossary.from.size(), glossary.to.size()) + glossary.pairs;
  if (written <= DICTIONARY_SIZE_LIMIT) return true;
  add_fault(glossary, fault_at(record.start,
                               localized_format("the dictionaries would be larger than the %s MiB "
                                                "keyswap loads from here on",
                                                {std::to_string(DICTIONARY_SIZE_LIMIT >> 20)})));
  return false;
}

}  // namespace

bool names_columns(std::string_view from, std::string_view to) {
  return is_column_name(from) && is_column_name(to);
}

bool looks_like_header(std::string_view from, std::string_view to) {
  return looks_like_a_name(from) && looks_like_a_name(to);
}

ImportedGlossary import_glossary(std::FILE* file, const ImportOptions& options,
                                 std::uint64_t expected_size) {
  ImportedGlossary glossary;
  // The terms take no more than the glossary; room set aside and not
  // touched costs no memory, and the texts never move as they grow.
  const auto room = static_cast<std::size_t>(std::min(expected_size, DICTIONARY_SIZE_LIMIT));
  glossary.from.reserve(room);
  glossary.to.reserve(room);
  GlossaryReader reader;
  reader.file = file;
  reader.from_column = options.from_column;
  reader.to_column = options.to_column;
  GlossaryRecord record;
  GlossaryPlace place;
  std::string reason;
  // `first` is cleared by the loop's own step, which also runs on `continue`, so at most one
  // record is taken as the header.
  for (bool first = true;; first = false) {
    const RecordStep step = next_glossary_record(reader, record, place, reason);
    if (step == RecordStep::end) break;
    if (step == RecordStep::read_error) {
      glossary.read_failed = true;
      glossary.read_error = reader.error;
      break;
    }
    if (step == RecordStep::fault) {
      add_fault(glossary, fault_at(place, reason));
      // Unlike a bad term, a fault of the reader itself ends the import.
      break;
    }
    if (first && options.header != HeaderChoice::none) {
      const bool names = names_columns(record.from.text, record.to.text);
      glossary.header = options.header == HeaderChoice::header || names;
      if (glossary.header) continue;
      // Reached only in automatic mode, as an explicit header choice has already skipped the
      // record.
      glossary.header_like = looks_like_header(record.from.text, record.to.text);
    }
    if (!add_record(glossary, record, options)) break;
  }
  return glossary;
}

ImportedGlossary import_glossary(std::string_view bytes, const ImportOptions& options) {
  // Declared before the stream, so the copy is destroyed after it.
  std::string copy(bytes);
  FilePtr file = memory_stream(copy);
  if (!file) return ImportedGlossary{};
  return import_glossary(file.get(), options, bytes.size());
}

}  // namespace keyswap
