// `keyswap-dict import` of the translators' own formats: a TBX glossary
// becomes the dictionary pair, as a CSV one does; a PO or XLIFF file of
// translated words (an extract filled in) adds its words to the pair.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/code_page.h"
#include "dictionary_tool/glossary_export.h"
#include "dictionary_tool/tbx_glossary.h"
#include "dictionary_tool/translation_units.h"

namespace keyswap {

enum class GlossaryFormat { csv, tbx, xliff, po };

// The format of a glossary, by its name's ending (.tbx, .xlf, .xliff,
// .po, .pot) or, for any other name, by its first bytes: XML with the root
// xliff, or other XML (taken as TBX); else CSV.
GlossaryFormat glossary_format(std::string_view name, std::string_view first_bytes);

struct FormatOptions {
  CodePage page = CodePage::cp850;
  TbxLanguages languages;
  bool replace = false;  // a translated word replaces a keyword's other replacement
};

// A translated word that is a keyword already, with another replacement.
struct WordConflict {
  TermPlace place;          // of the word in the translation file
  std::size_t line = 0;     // of the keyword in the dictionaries, from 1
  std::string word;         // UTF-8, as the file has it
  std::string translation;  // as the file has it
  std::string replacement;  // the dictionaries' one, in UTF-8
};

struct MergedWords {
  DictionaryLines from;  // the dictionaries after the merge, lines in the code page
  DictionaryLines to;
  std::vector<PlacedMessage> faults;  // terms that do not convert
  std::vector<WordConflict> conflicts;
  std::size_t added = 0;
  std::size_t replaced = 0;         // with `replace`, conflicts settled for the file's translation
  std::size_t known = 0;            // already keywords with the same replacement
  std::size_t empty = 0;            // left out: no translation
  std::size_t fuzzy = 0;            // left out: marked as needing review
  std::size_t unused_to_lines = 0;  // to lines beyond the last keyword's, dropped
};

// Adds the translated units to the dictionary pair, in the file's order;
// a keyword is found whatever the case of its ASCII letters.
MergedWords merge_translations(DictionaryLines from, DictionaryLines to,
                               const std::vector<TranslationUnit>& units,
                               const FormatOptions& options);

// The import commands; exit status as import_command's.
int import_tbx(const std::string& glossary, const std::string& from, const std::string& to,
               const FormatOptions& options);
int import_translated_words(GlossaryFormat format, const std::string& file, const std::string& from,
                            const std::string& to, const FormatOptions& options);

}  // namespace keyswap
