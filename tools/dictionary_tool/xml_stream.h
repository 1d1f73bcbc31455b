// XML documents read with expat, guarded against hostile input: a
// document type that declares any entity is refused (so no entity can
// expand into gigabytes or reach outside the file), external parameter
// entities are never read, elements nest at most XML_DEEPEST levels, and
// the file is handed to the parser in blocks, so that what a document
// costs is bounded by its longest text, not by its size or its shape.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace keyswap {

// Deeper than any glossary or translation file nests; an element this
// deep ends the read.
inline constexpr std::size_t XML_DEEPEST = 256;

// A text longer than this between two tags ends the read: a term or a
// translated word is far shorter, and a file of one endless text costs no
// more than this.
inline constexpr std::size_t XML_LONGEST_TEXT = std::size_t{1} << 20;

struct XmlAttribute {
  std::string_view name;
  std::string_view value;
};

// Where an element or a fault stands in the file: line and column from 1.
struct XmlPlace {
  std::size_t line = 1;
  std::size_t column = 1;
};

// What a reader of one kind of document does with its elements. The
// element's name is as written (a namespace prefix included); the text is
// the character data directly inside the element, gathered whole. What
// `end` returns, when not empty, ends the read as its fault.
struct XmlHandlers {
  std::function<void(std::string_view name, const std::vector<XmlAttribute>& attributes,
                     XmlPlace place)>
      start;
  std::function<std::string(std::string_view name, std::string_view text)> end;
};

struct XmlFault {
  XmlPlace place;
  std::string reason;       // empty when the document was read whole
  bool read_error = false;  // the file, not the XML, failed
};

// Reads the document in `file` to its end, calling the handlers.
XmlFault read_xml(std::FILE* file, const XmlHandlers& handlers);

// The same for a document held in memory.
XmlFault read_xml(std::string_view bytes, const XmlHandlers& handlers);

// `text` with &, <, > and, in attributes, the double quote written as
// references; control characters XML cannot hold are left to the caller.
void append_xml_text(std::string& out, std::string_view text);

// The local part of a name: "xml:lang" → "lang", "tbx" → "tbx".
std::string_view local_name(std::string_view name);

// The value of the attribute named `name` (as written), or empty.
std::string_view attribute_value(const std::vector<XmlAttribute>& attributes,
                                 std::string_view name);

}  // namespace keyswap
