// XLIFF 1.2 documents: the untranslated words written as one trans-unit
// each (its notes the count and contexts), and a translated document read
// back.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "dictionary_tool/translation_units.h"

namespace keyswap {

std::string xliff_document(const UntranslatedWords& words, const ExtractLanguages& languages,
                           std::string_view origin);

// Reads every trans-unit's source and target. A target whose state asks
// for work (new, needs-...) is fuzzy; a unit marked translate="no" keeps
// its source; the header unit a PO file brings along is passed over.
TranslationFile read_xliff(std::FILE* file);
TranslationFile read_xliff(std::string_view bytes);

// Whether an XML document's root element is xliff, judged from its start.
bool xliff_root(std::string_view first_bytes);

}  // namespace keyswap
