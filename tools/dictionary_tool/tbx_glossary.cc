/*
 * Reads a TBX glossary into pairs of terms in two languages, and writes two dictionaries out as
 * TBX. On reading, the XML start and end handlers share one TbxRead: start tags open entries,
 * languages and terms, and end tags fill in text and notes. Each finished entry goes to
 * finish_entry, which pairs what has gathered as soon as settle_languages knows both languages.
 * Export builds the XML in one string, line by line, and gathers the faults of single terms beside
 * it.
 */
#include "dictionary_tool/tbx_glossary.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "dictionary/ascii.h"
#include "dictionary_tool/dictionary_source.h"
#include "i18n/localized.h"

namespace keyswap {

namespace {

// The language is copied from the open langSet when the term is created. A term without one
// matches no language asked for, so it is not paired.
struct TbxTerm {
  std::string language;
  std::string text;
  TermPlace place;
  bool forbidden = false;
  bool preferred = false;
  bool keep = false;  // marked not to be translated
};

struct TbxEntry {
  std::vector<TbxTerm> terms;
  TermPlace place;
  bool keep = false;
};

// Which element a name is, whatever its prefix and the form of TBX.
enum class TbxElement { entry, language, term_group, term, note, other };

// The older names (termEntry, langSet, tig) and the newer ones (conceptEntry, langSec, termSec)
// give the same kinds. A termGrp inside an ntig comes out as other, which changes no state, so its
// term still lands in the group the ntig opened.
TbxElement element_of(std::string_view name) {
  const std::string_view local = local_name(name);
  if (local == "termEntry" || local == "conceptEntry") return TbxElement::entry;
  if (local == "langSet" || local == "langSec") return TbxElement::language;
  if (local == "tig" || local == "ntig" || local == "termSec") return TbxElement::term_group;
  if (local == "term") return TbxElement::term;
  if (local == "termNote" || local == "descrip" || local == "admin") return TbxElement::note;
  return TbxElement::other;
}

bool says_no(std::string_view value) {
  const std::string word = ascii_lowered(value);
  return word == "no" || word == "false" || word == "0";
}

// An empty value counts as yes, so a doNotTranslate note with no text still marks its term;
// says_no has no such case.
bool says_yes(std::string_view value) {
  const std::string word = ascii_lowered(value);
  return word.empty() || word == "yes" || word == "true" || word == "1";
}

// The glossary read so far: the entry open, and the languages seen in
// order.
struct TbxRead {
  // Points at the result being built in read_tbx_from, so a TbxRead is of use only during that
  // call.
  TbxGlossary* glossary = nullptr;
  bool root_seen = false;
  bool in_entry = false;
  TbxEntry entry;
  std::string language;        // of the open langSet or langSec
  bool in_term_group = false;  // a term's notes then belong to it
  std::string note_type;       // type of the open note
  std::vector<std::string> languages;
  std::uint64_t held = 0;  // bytes of the terms of the entries read
};

void note(TbxGlossary& glossary, TermPlace place, std::string text) {
  glossary.notes.push_back(PlacedMessage{place, std::move(text)});
}

// Applies a note's text to the term or entry it stands in.
void take_note(TbxRead& read, std::string_view type, std::string_view text) {
  const std::string kind = ascii_lowered(type);
  bool forbidden = false;
  bool preferred = false;
  bool keep = false;
  if (kind == "administrativestatus" || kind == "normativeauthorization") {
    const std::string status = ascii_lowered(text);
    // Prefixes are compared because the standard values carry a suffix: deprecatedTerm-admn-sts,
    // lowered, starts with deprecatedterm. The short words must match whole.
    forbidden = status.starts_with("deprecatedterm") || status.starts_with("supersededterm") ||
                status == "forbidden" || status == "deprecated";
    preferred = status.starts_with("preferredterm") || status == "preferred";
  } else if (kind == "translate" || kind == "translatable") {
    keep = says_no(text);
  } else if (kind == "donottranslate" || kind == "nottranslatable") {
    keep = says_yes(text);
  }
  TbxEntry& entry = read.entry;
  // Inside a group the last term is the one the group opened. The flags are only ever added, so a
  // later note cannot undo an earlier one. Outside a group only keep has an effect, and it covers
  // the whole entry.
  if (read.in_term_group && !entry.terms.empty()) {
    TbxTerm& term = entry.terms.back();
    term.forbidden = term.forbidden || forbidden;
    term.preferred = term.preferred || preferred;
    term.keep = term.keep || keep;
  } else {
    entry.keep = entry.keep || keep;
  }
}

// The languages are kept in the order they first appear, a few dozen at
// most: a glossary holds far fewer, and a file of endless tags no more.
constexpr std::size_t LANGUAGES_KEPT = 64;

void see_language(TbxRead& read, std::string_view language) {
  if (read.languages.size() >= LANGUAGES_KEPT) return;
  for (const std::string& seen : read.languages) {
    // Only letter case is ignored here: en-US and en-us are one language, while en and en-US are
    // listed as two. The spelling seen first is kept.
    if (ascii_lowered(seen) == ascii_lowered(language)) return;
  }
  read.languages.emplace_back(language);
}

// The term of `language` an entry offers: of several, the preferred one,
// else the first; forbidden ones never. Tells of what it passed over.
const TbxTerm* chosen_term(TbxGlossary& glossary, const TbxEntry& entry,
                           const std::string& language) {
  // These point into entry.terms, as does the pointer returned, so the entry must stay unchanged
  // and alive while the result is used.
  std::vector<const TbxTerm*> found;
  for (const TbxTerm& term : entry.terms) {
    if (!language_matches(language, term.language)) continue;
    if (term.forbidden) {
      note(glossary, term.place,
           localized_format("note: '%s' is marked forbidden or deprecated; not imported",
                            {term.text}));
      continue;
    }
    found.push_back(&term);
  }
  if (found.empty()) return nullptr;
  const auto preferred =
      std::find_if(found.begin(), found.end(), [](const TbxTerm* term) { return term->preferred; });
  const TbxTerm* chosen = preferred != found.end() ? *preferred : found.front();
  if (found.size() > 1) {
    note(glossary, entry.place,
         fill_format(preferred != found.end()
                         ? localized("note: the entry has %s terms in '%s'; '%s' is taken (the "
                                     "preferred one)")
                         : localized("note: the entry has %s terms in '%s'; '%s' is taken (the "
                                     "first)"),
                     {std::to_string(found.size()), language, chosen->text}));
  }
  return chosen;
}

// The languages of a glossary that names none on the command line: the
// first two it holds.
bool settle_languages(TbxRead& read) {
  // Languages that were given stay as they are, and only empty ones are filled. With none given
  // and en, en-US, de seen, en becomes from, en-US is passed over because en matches it, and de
  // becomes to. With only to given as en, from is the first language en does not match.
  TbxLanguages& used = read.glossary->languages;
  if (!used.from.empty() && !used.to.empty()) return true;
  for (const std::string& language : read.languages) {
    if (used.from.empty()) {
      if (!language_matches(used.to, language) || used.to.empty()) {
        used.from = language;
        read.glossary->languages_chosen = true;
      }
    } else if (used.to.empty() && !language_matches(used.from, language)) {
      used.to = language;
      read.glossary->languages_chosen = true;
    }
  }
  return !used.from.empty() && !used.to.empty();
}

void pair_entries(TbxRead& read, const std::vector<TbxEntry>& entries) {
  TbxGlossary& glossary = *read.glossary;
  for (const TbxEntry& entry : entries) {
    const TbxTerm* from = chosen_term(glossary, entry, glossary.languages.from);
    if (from == nullptr) continue;
    // A term to be kept is paired with itself, so it is imported even when the entry has no term
    // in the other language. Only the entry's mark and the source term's count; a mark on the
    // target term is not looked at.
    if (entry.keep || from->keep) {
      glossary.pairs.push_back(TermPair{from->text, from->text, from->place});
      continue;
    }
    const TbxTerm* to = chosen_term(glossary, entry, glossary.languages.to);
    if (to == nullptr) {
      note(glossary, entry.place,
           localized_format("note: '%s' has no term in '%s'; not imported",
                            {from->text, glossary.languages.to}));
      continue;
    }
    glossary.pairs.push_back(TermPair{from->text, to->text, from->place});
  }
}

// Entries wait only until both languages are known (from the command
// line, or the first two the glossary holds): from then on each is paired
// as it ends, so that what is held is the pairs, not every term read.
void finish_entry(TbxRead& read, std::vector<TbxEntry>& entries) {
  read.in_entry = false;
  // The sizes are added before the move empties the entry. The sum covers terms in every language
  // and does not shrink when entries are dropped, so it bounds the text read, not the text held.
  for (const TbxTerm& term : read.entry.terms) read.held += term.text.size();
  entries.push_back(std::move(read.entry));
  // A move leaves the old keep mark and place behind; without this reset they would pass to the
  // next entry.
  read.entry = TbxEntry{};
  if (settle_languages(read)) {
    pair_entries(read, entries);
    entries.clear();
  }
}

// Source is a FILE pointer or a string_view, whichever read_xml is to read. The handlers hold
// references to the locals here, so they must not outlive the call.
template <typename Source>
TbxGlossary read_tbx_from(Source source, const TbxLanguages& languages) {
  TbxGlossary glossary;
  glossary.languages = languages;
  TbxRead read;
  read.glossary = &glossary;
  std::vector<TbxEntry> entries;
  std::optional<XmlFault> wrong_root;
  XmlHandlers handlers;
  handlers.start = [&](std::string_view name, const std::vector<XmlAttribute>& attributes,
                       XmlPlace place) {
    if (!read.root_seen) {
      read.root_seen = true;
      const std::string_view local = local_name(name);
      if (local != "martif" && local != "tbx") {
        // The start handler returns nothing, so a wrong root is only noted and reading goes on. A
        // fault found by read_xml is reported in preference to it.
        wrong_root = XmlFault{
            place, localized_format(
                       "is XML but no TBX glossary (its root is '%s', not martif or tbx)", {name})};
      }
    }
    const TermPlace at{place.line, place.column};
    const TbxElement element = element_of(name);
    // Terms and notes count only inside an entry.
    if (!read.in_entry && element != TbxElement::entry) return;
    switch (element) {
      case TbxElement::entry:
        read.in_entry = true;
        read.entry.place = at;
        break;
      case TbxElement::language:
        read.language = attribute_value(attributes, "xml:lang");
        if (read.language.empty()) read.language = attribute_value(attributes, "lang");
        if (!read.language.empty()) see_language(read, read.language);
        break;
      case TbxElement::term_group:
        read.in_term_group = true;
        // The term is made before its text is known, so that notes standing ahead of the term
        // element in the group have something to mark. The term's own start tag then only moves
        // the place.
        read.entry.terms.push_back(TbxTerm{read.language, "", at});
        break;
      case TbxElement::term:
        // A term straight inside its langSet is a group of its own.
        // (A group opened outside the entry holds none of its terms.)
        if (!read.in_term_group || read.entry.terms.empty()) {
          read.entry.terms.push_back(TbxTerm{read.language, "", at});
        }
        read.entry.terms.back().place = at;
        break;
      // The end handler gets the name and text but no attributes, so the type is kept from here
      // until the note closes.
      case TbxElement::note: read.note_type = attribute_value(attributes, "type"); break;
      case TbxElement::other: break;
    }
  };
  handlers.end = [&](std::string_view name, std::string_view text) -> std::string {
    const TbxElement element = element_of(name);
    if (!read.in_entry) return "";
    switch (element) {
      case TbxElement::entry:
        finish_entry(read, entries);
        if (read.held > DICTIONARY_SIZE_LIMIT) {
          return localized("holds more terms than the 64 MiB a dictionary may have");
        }
        break;
      case TbxElement::language: read.language.clear(); break;
      case TbxElement::term_group: read.in_term_group = false; break;
      case TbxElement::term:
        if (!read.entry.terms.empty()) read.entry.terms.back().text = text;
        break;
      case TbxElement::note:
        if (read.in_entry) take_note(read, read.note_type, text);
        break;
      case TbxElement::other: break;
    }
    return "";
  };
  glossary.fault = read_xml(source, handlers);
  if (wrong_root && glossary.fault.reason.empty()) glossary.fault = *wrong_root;
  // Pairs made before the fault remain in the glossary, so a caller has to look at the fault
  // first.
  if (!glossary.fault.reason.empty()) return glossary;
  if (!settle_languages(read)) {
    // The count is tested first because the other message reads languages 0 and 1.
    glossary.fault.reason = read.languages.size() < 2
                                ? "holds " + std::to_string(read.languages.size()) +
                                      " language(s); a glossary needs two"
                                : "has no terms in the language asked for (it holds " +
                                      read.languages[0] + ", " + read.languages[1] +
                                      (read.languages.size() > 2 ? ", ..." : "") + ")";
    return glossary;
  }
  pair_entries(read, entries);
  return glossary;
}

bool xml_can_hold(std::string_view term) {
  return std::none_of(term.begin(), term.end(), [](char c) {
    // Without the cast, a platform with signed char would see the bytes of é as negative and
    // refuse them. Tab is the one byte below 0x20 let through; line ends are refused too.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t';
  });
}

void add_tbx_term(TbxExport& out, DictionaryRole file, std::size_t line, std::string_view term,
                  CodePage page, std::string& xml) {
  // The term is converted apart from xml and checked as UTF-8, so a term at fault adds nothing to
  // the output. The caller still closes its tags and export goes on, which lets one run report the
  // faults of many lines.
  std::string converted;
  if (std::optional<ConversionFault> fault = to_utf8(page, term, converted)) {
    out.faults.push_back(ExportFault{file, line, fault->reason});
    return;
  }
  if (!xml_can_hold(converted)) {
    out.faults.push_back(ExportFault{
        file, line, localized("a control character, which a TBX glossary cannot hold")});
    return;
  }
  append_xml_text(xml, converted);
}

void append_language_set(TbxExport& out, DictionaryRole file, std::size_t line,
                         std::string_view language, std::string_view term, CodePage page) {
  out.xml += "        <langSet xml:lang=\"";
  append_xml_text(out.xml, language);
  out.xml += "\"><tig><term>";
  add_tbx_term(out, file, line, term, page, out.xml);
  out.xml += "</term></tig></langSet>\n";
}

}  // namespace

bool looks_like_xml(std::string_view first_bytes) {
  if (first_bytes.starts_with("\xEF\xBB\xBF")) first_bytes.remove_prefix(3);
  // A byte order mark and leading blanks are passed over. Bytes that are all blank, or none at
  // all, do not count as XML.
  const std::size_t at = first_bytes.find_first_not_of(" \t\r\n");
  return at != std::string_view::npos && first_bytes[at] == '<';
}

// The match runs one way: en takes en, EN-us and en_GB but not eng, whose third character is no
// separator, and en-US does not take en. An empty asked matches nothing.
bool language_matches(std::string_view asked, std::string_view tag) {
  if (asked.empty() || tag.size() < asked.size()) return false;
  if (ascii_lowered(tag.substr(0, asked.size())) != ascii_lowered(asked)) return false;
  return tag.size() == asked.size() || tag[asked.size()] == '-' || tag[asked.size()] == '_';
}

TbxGlossary read_tbx(std::FILE* file, const TbxLanguages& languages) {
  return read_tbx_from(file, languages);
}

TbxGlossary read_tbx(std::string_view bytes, const TbxLanguages& languages) {
  return read_tbx_from(bytes, languages);
}

TbxExport export_tbx(const DictionaryLines& from, const DictionaryLines& to, CodePage page,
                     const TbxLanguages& languages) {
  TbxExport out;
  out.xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<martif type=\"TBX-Basic\" xml:lang=\"";
  append_xml_text(out.xml, languages.from);
  out.xml +=
      "\">\n"
      "  <martifHeader>\n"
      "    <fileDesc>\n"
      "      <sourceDesc>\n"
      "        <p>keyswap-dict</p>\n"
      "      </sourceDesc>\n"
      "    </fileDesc>\n"
      "  </martifHeader>\n"
      "  <text>\n"
      "    <body>\n";
  // The dictionaries are paired by line, and i + 1 serves both as the entry's id and as the line
  // named in a fault. The first dictionary sets the count: with 3 lines against 2, entry t3 gets
  // an empty second term, and extra lines in the second are not written.
  for (std::size_t i = 0; i < from.lines.size(); ++i) {
    out.xml += "      <termEntry id=\"t" + std::to_string(i + 1) + "\">\n";
    append_language_set(out, DictionaryRole::from, i + 1, languages.from, from.lines[i], page);
    append_language_set(out, DictionaryRole::to, i + 1, languages.to,
                        i < to.lines.size() ? std::string_view(to.lines[i]) : std::string_view(),
                        page);
    out.xml += "      </termEntry>\n";
  }
  out.xml +=
      "    </body>\n"
      "  </text>\n"
      "</martif>\n";
  return out;
}

}  // namespace keyswap
