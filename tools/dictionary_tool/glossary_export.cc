/*
 * Builds the CSV text of a glossary from two dictionaries, pairing their lines by number and
 * converting each to UTF-8. Faults are collected while the text grows, so it is fit for writing
 * only when there are none.
 */
#include "dictionary_tool/glossary_export.h"

#include <optional>

#include "dictionary_tool/glossary_csv.h"

namespace keyswap {

namespace {

void add_term(ExportedGlossary& glossary, DictionaryRole file, std::size_t line,
              std::string_view term, CodePage page, std::string& record) {
  // A faulty term adds nothing to the record, and the loop goes on to find further faults.
  if (term.find('\0') != std::string_view::npos) {
    glossary.faults.push_back(
        ExportFault{file, line, "a NUL byte ends the line early for keyswap; remove it first"});
    return;
  }
  std::string converted;
  if (std::optional<ConversionFault> fault = to_utf8(page, term, converted)) {
    glossary.faults.push_back(ExportFault{file, line, fault->reason});
    return;
  }
  append_csv_field(record, converted);
}

}  // namespace

ExportedGlossary export_glossary(const DictionaryLines& from, const DictionaryLines& to,
                                 CodePage page, std::string_view header) {
  ExportedGlossary glossary;
  glossary.csv.assign(header).append("\r\n");
  for (std::size_t i = 0; i < from.lines.size(); ++i) {
    std::string record;
    add_term(glossary, DictionaryRole::from, i + 1, from.lines[i], page, record);
    // Added even when no target follows: a keyword "Haus" without a partner becomes "Haus,".
    record += ',';
    if (i < to.lines.size())
      add_term(glossary, DictionaryRole::to, i + 1, to.lines[i], page, record);
    glossary.csv.append(record) += "\r\n";
  }
  if (to.lines.size() > from.lines.size()) {
    glossary.unused_to_lines = to.lines.size() - from.lines.size();
  }
  return glossary;
}

}  // namespace keyswap
