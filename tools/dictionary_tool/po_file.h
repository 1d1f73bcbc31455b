// PO files: a template of untranslated words written for a translator
// (msgid the word, the extracted comments its count and contexts), and a
// filled-in file read back.
#pragma once

#include <string>
#include <string_view>

#include "dictionary_tool/translation_units.h"

namespace keyswap {

// A PO template of `words`; `origin` is told in its first comment.
std::string po_template(const UntranslatedWords& words, const ExtractLanguages& languages,
                        std::string_view origin);

// Reads a PO file's messages; the header (the empty msgid) and obsolete
// messages are passed over, a message with plural forms takes its first.
TranslationFile read_po(std::string_view bytes);

// `text` as a PO string's contents: backslash, quote and control
// characters escaped.
std::string po_escaped(std::string_view text);

}  // namespace keyswap
