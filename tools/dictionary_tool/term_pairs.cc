/*
 * Turns term pairs into the text of two parallel dictionaries, in which line n of one answers line
 * n of the other. A term is checked, converted and then appended in one go; a term that fails
 * appends nothing, so its side falls a line behind, and the faults must be looked at before either
 * text is used.
 */
#include "dictionary_tool/term_pairs.h"

#include "dictionary_tool/glossary_import.h"

namespace keyswap {

std::optional<std::string> add_dictionary_term(std::string_view term, CodePage page,
                                               std::string& out) {
  if (term.find_first_of("\r\n") != std::string_view::npos) {
    return "a line end inside a term, which a dictionary line cannot hold";
  }
  if (term.find('\0') != std::string_view::npos) {
    return "a NUL byte inside a term ends its dictionary line";
  }
  std::string converted;
  if (std::optional<ConversionFault> fault = from_utf8(page, term, converted)) {
    return fault->reason;
  }
  // Looked for after the conversion, since it is the stored byte that ends the file, whatever
  // character it came from.
  if (converted.find('\x1A') != std::string::npos) {
    return "the term holds a character stored as the byte 0x1A, which ends a dictionary file";
  }
  // The length counts in code page bytes, not UTF-8 ones.
  if (converted.size() > LONGEST_DICTIONARY_LINE) {
    return "the term is " + std::to_string(converted.size()) + " bytes in " +
           code_page_title(page) + "; a dictionary line holds at most " +
           std::to_string(LONGEST_DICTIONARY_LINE);
  }
  out += converted;
  out += '\n';
  return std::nullopt;
}

DictionaryTexts dictionary_texts(const std::vector<TermPair>& pairs, CodePage page) {
  DictionaryTexts texts;
  for (const TermPair& pair : pairs) {
    for (const std::string* term : {&pair.from, &pair.to}) {
      // The address tells which side the term is, so that equal texts on both sides still go to
      // their own dictionaries.
      std::string& out = term == &pair.from ? texts.from : texts.to;
      if (std::optional<std::string> fault = add_dictionary_term(*term, page, out)) {
        texts.faults.push_back(PlacedMessage{pair.place, std::move(*fault)});
      }
    }
  }
  return texts;
}

}  // namespace keyswap
