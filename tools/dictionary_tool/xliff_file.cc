/*
 * Writes untranslated words as an XLIFF 1.2 document and reads translated units back from one.
 * Reading is driven by events: the start handler opens a unit and notes its attributes, the end
 * handler fills in its texts and, at the closing trans-unit, keeps or drops it. The two handlers
 * share one XliffRead, which holds the unit being built, while finished units gather in the
 * returned TranslationFile. Faults are returned there as well, with their place, so a caller has
 * to look at the fault before using the units.
 */
#include "dictionary_tool/xliff_file.h"

#include "dictionary_tool/xml_stream.h"

namespace keyswap {

namespace {

void append_note(std::string& out, std::string_view text) {
  out += "        <note>";
  append_xml_text(out, text);
  out += "</note>\n";
}

// The units of a document are held until it has been read whole: no more
// of them than dictionaries could take.
constexpr std::size_t LARGEST_TRANSLATIONS = std::size_t{64} << 20;

// A target's state that says a translator has still to work on it.
bool needs_work(std::string_view state) { return state == "new" || state.starts_with("needs-"); }

// What the handlers remember between events. Apart from root_seen and file, it describes the
// current unit and is set anew at each trans-unit start, so that nothing carries over from the
// unit before.
struct XliffRead {
  TranslationFile* file = nullptr;
  bool root_seen = false;
  bool in_unit = false;
  bool skipped = false;  // the unit is a PO file's header
  bool keep = false;     // translate="no"
  TranslationUnit unit;
  std::string state;
  bool approved_no = false;
};

// One body for both kinds of input, an open file or bytes in memory: the source is only passed on
// to read_xml.
template <typename Source>
TranslationFile read_xliff_from(Source source) {
  TranslationFile file;
  XliffRead read;
  read.file = &file;
  std::string wrong_root;
  XmlPlace wrong_place;
  std::size_t held = 0;  // bytes of the units kept
  XmlHandlers handlers;
  handlers.start = [&](std::string_view name, const std::vector<XmlAttribute>& attributes,
                       XmlPlace place) {
    const std::string_view local = local_name(name);
    if (!read.root_seen) {
      read.root_seen = true;
      // A wrong root is only noted here, with its place, and reported once reading has ended.
      if (local != "xliff") {
        wrong_root = std::string(name);
        wrong_place = place;
      }
    }
    if (local == "trans-unit") {
      read.in_unit = true;
      read.unit = TranslationUnit{};
      read.unit.place = TermPlace{place.line, place.column};
      read.skipped = attribute_value(attributes, "restype") == "x-gettext-domain-header";
      read.keep = attribute_value(attributes, "translate") == "no";
      read.approved_no = attribute_value(attributes, "approved") == "no";
      read.state.clear();
    } else if (local == "target" && read.in_unit) {
      read.state = attribute_value(attributes, "state");
    }
  };
  handlers.end = [&](std::string_view name, std::string_view text) -> std::string {
    const std::string_view local = local_name(name);
    // Texts outside a trans-unit are ignored.
    if (!read.in_unit) return "";
    if (local == "source") {
      read.unit.source = text;
    } else if (local == "target") {
      read.unit.target = text;
    } else if (local == "trans-unit") {
      read.in_unit = false;
      // A unit without a source has nothing to look up and is dropped; one with an empty target is
      // still kept.
      if (read.skipped || read.unit.source.empty()) return "";
      if (read.keep) read.unit.target = read.unit.source;
      // translate="no" wins over the state: such a unit with state "new" gets its source as target
      // and is not fuzzy, while "needs-translation" on an ordinary unit makes it fuzzy.
      read.unit.fuzzy = !read.keep && needs_work(read.state);
      // Sizes are added before the move below, which leaves the unit's strings unspecified.
      // Exactly 64 MiB still passes; one byte more is refused.
      held += read.unit.source.size() + read.unit.target.size();
      file.units.push_back(std::move(read.unit));
      if (held > LARGEST_TRANSLATIONS) {
        return "holds more text than the 64 MiB a dictionary may have";
      }
    }
    return "";
  };
  const XmlFault fault = read_xml(source, handlers);
  // A fault of the XML itself comes before a wrong root, as only one can be reported. Units read
  // before the fault stay in the result.
  if (!fault.reason.empty()) {
    file.fault = fault.reason;
    file.fault_place = TermPlace{fault.place.line, fault.place.column};
  } else if (!wrong_root.empty()) {
    file.fault = "is XML but no XLIFF document (its root is '" + wrong_root + "')";
    file.fault_place = TermPlace{wrong_place.line, wrong_place.column};
  }
  return file;
}

}  // namespace

std::string xliff_document(const UntranslatedWords& words, const ExtractLanguages& languages,
                           std::string_view origin) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n"
      "  <file original=\"";
  append_xml_text(out, origin);
  out += "\" datatype=\"plaintext\" source-language=\"";
  append_xml_text(out, languages.from);
  out += "\" target-language=\"";
  append_xml_text(out, languages.to);
  out +=
      "\">\n"
      "    <header>\n"
      "      <tool tool-id=\"keyswap-dict\" tool-name=\"keyswap-dict extract\"/>\n"
      "    </header>\n"
      "    <body>\n";
  std::size_t number = 0;
  for (const UntranslatedWord& word : words.words) {
    // Ids count from w1 in the order of the words, so each is unique within the document. No
    // target element is written.
    out += "      <trans-unit id=\"w" + std::to_string(++number) + "\">\n        <source>";
    append_xml_text(out, word.word);
    out += "</source>\n";
    append_note(out, times_text(word.count));
    for (const WordContext& context : word.contexts) append_note(out, context_line(context));
    out += "      </trans-unit>\n";
  }
  out +=
      "    </body>\n"
      "  </file>\n"
      "</xliff>\n";
  return out;
}

TranslationFile read_xliff(std::FILE* file) { return read_xliff_from(file); }
TranslationFile read_xliff(std::string_view bytes) { return read_xliff_from(bytes); }

// A plain search, not a parse: a declaration or comment ahead of the root does not hide it, but
// the tag has to begin within `first_bytes`.
bool xliff_root(std::string_view first_bytes) {
  return first_bytes.find("<xliff") != std::string_view::npos;
}

}  // namespace keyswap
