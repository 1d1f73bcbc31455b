// TBX glossaries read as term pairs: the older form (martif, termEntry,
// langSet xml:lang, tig or ntig, term) and the newer one (tbx,
// conceptEntry, langSec, termSec, term). Of each entry, the term of the
// from language and the term of the to language make a pair; a term whose
// administrative status marks it deprecated or forbidden is never taken,
// and an entry or term marked not to be translated keeps its from term as
// the replacement.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/code_page.h"
#include "dictionary_tool/dictionary_checks.h"
#include "dictionary_tool/glossary_export.h"
#include "dictionary_tool/term_pairs.h"
#include "dictionary_tool/xml_stream.h"

namespace keyswap {

struct TbxLanguages {
  std::string from;  // empty: the first language the glossary holds
  std::string to;    // empty: the first one after `from`
};

struct TbxGlossary {
  std::vector<TermPair> pairs;
  std::vector<PlacedMessage> notes;
  TbxLanguages languages;         // those used, as the glossary writes them
  bool languages_chosen = false;  // either one was taken as the first found
  XmlFault fault;                 // the XML could not be read, or is no TBX
};

// Whether `first_bytes` (the start of a file) look like XML: a byte order
// mark or blanks, then '<'.
bool looks_like_xml(std::string_view first_bytes);

// Whether language tag `tag` is the one asked for: the same in any case,
// or with subtags after it ("en" takes "en-US").
bool language_matches(std::string_view asked, std::string_view tag);

TbxGlossary read_tbx(std::FILE* file, const TbxLanguages& languages);
TbxGlossary read_tbx(std::string_view bytes, const TbxLanguages& languages);

struct TbxExport {
  std::string xml;
  std::vector<ExportFault> faults;
};

// The dictionary pair as a TBX-Basic glossary, one entry per keyword line,
// the terms converted from `page` to UTF-8.
TbxExport export_tbx(const DictionaryLines& from, const DictionaryLines& to, CodePage page,
                     const TbxLanguages& languages);

}  // namespace keyswap
