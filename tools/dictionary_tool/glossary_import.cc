#include "dictionary_tool/glossary_import.h"
#include "i18n/localized.h"

#include <cctype>
#include <optional>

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
  std::string lowered;
  for (char c : text) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_letter_or_digit(char c) { return is_letter(c) || (c >= '0' && c <= '9'); }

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
  if (!name.empty() && name.find('|') == std::string::npos &&
      COLUMN_NAMES.find("|" + name + "|") != std::string_view::npos) {
    return true;
  }
  return looks_like_language_tag(name);
}

// Checks one term and appends its converted bytes and a LF to `out`.
// Returns the fault of the term, if it has one.
std::optional<GlossaryFault> add_term(const CsvField& field, CodePage page, std::string& out) {
  const std::string& text = field.text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      return GlossaryFault{field.origin[i],
                           localized("a line end inside a term, which a dictionary line "
                                     "cannot hold")};
    }
    if (c == '\0') {
      return GlossaryFault{field.origin[i],
                           localized("a NUL byte inside a term ends its dictionary line")};
    }
    if (c == '\x1A') {
      return GlossaryFault{
          field.origin[i],
          localized("U+001A inside a term ends a dictionary file where it stands")};
    }
  }
  std::string converted;
  if (std::optional<ConversionFault> fault = from_utf8(page, text, converted)) {
    const std::size_t at = fault->at < field.origin.size() ? field.origin[fault->at] : field.start;
    return GlossaryFault{at, fault->reason};
  }
  if (converted.find('\x1A') != std::string::npos) {
    return GlossaryFault{field.start, localized_format("the term holds a character that %s stores "
                                                       "as the byte 0x1A, which ends a dictionary "
                                                       "file",
                                                       {code_page_title(page)})};
  }
  if (converted.size() > LONGEST_DICTIONARY_LINE) {
    return GlossaryFault{field.start,
                         localized_format("the term is %s bytes in %s; a dictionary line holds at "
                                          "most %s",
                                          {std::to_string(converted.size()), code_page_title(page),
                                           std::to_string(LONGEST_DICTIONARY_LINE)})};
  }
  out += converted;
  out += '\n';
  return std::nullopt;
}

}  // namespace

bool names_columns(const CsvRecord& record, std::size_t from_column, std::size_t to_column) {
  if (from_column > record.fields.size() || to_column > record.fields.size()) return false;
  return is_column_name(record.fields[from_column - 1].text) &&
         is_column_name(record.fields[to_column - 1].text);
}

ImportedGlossary import_glossary(std::string_view bytes, const ImportOptions& options) {
  ImportedGlossary glossary;
  CsvTable table;
  if (std::optional<CsvFault> fault = read_csv(bytes, table)) {
    glossary.faults.push_back(GlossaryFault{fault->at, fault->reason});
    return glossary;
  }
  std::size_t first = 0;
  if (!table.records.empty()) {
    glossary.header = options.header == HeaderChoice::header ||
                      (options.header == HeaderChoice::automatic &&
                       names_columns(table.records[0], options.from_column, options.to_column));
    if (glossary.header) first = 1;
  }
  for (std::size_t r = first; r < table.records.size(); ++r) {
    const CsvRecord& record = table.records[r];
    const std::size_t widest = std::max(options.from_column, options.to_column);
    if (record.fields.size() < widest) {
      glossary.faults.push_back(GlossaryFault{
          record.start,
          fill_format(
              localized_count("the record has %s column, none numbered %s",
                              "the record has %s columns, none numbered %s", record.fields.size()),
              {std::to_string(record.fields.size()), std::to_string(widest)})});
      continue;
    }
    const CsvField& from = record.fields[options.from_column - 1];
    const CsvField& to = record.fields[options.to_column - 1];
    if (from.text.empty() && to.text.empty()) continue;
    for (const CsvField* term : {&from, &to}) {
      std::string& out = term == &from ? glossary.from : glossary.to;
      if (std::optional<GlossaryFault> fault = add_term(*term, options.page, out)) {
        glossary.faults.push_back(std::move(*fault));
      }
    }
  }
  return glossary;
}

}  // namespace keyswap
