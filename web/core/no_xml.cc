// keyswap-dict's XML reading for the page, which has no XML parser to link:
// a TBX, XLIFF or other XML glossary is refused with a reason the page
// shows, and a CSV or TSV glossary, the page's own kind, is read as ever.
// The small text helpers beside the reader are the same as keyswap-dict's.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/xml_stream.h"

namespace keyswap {

namespace {

XmlFault not_read() {
  XmlFault fault;
  fault.reason = "XML files are not read in the browser; save the glossary as CSV or TSV";
  return fault;
}

}  // namespace

XmlFault read_xml(std::FILE* /*file*/, const XmlHandlers& /*handlers*/) { return not_read(); }

XmlFault read_xml(std::string_view /*bytes*/, const XmlHandlers& /*handlers*/) {
  return not_read();
}

void append_xml_text(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view attribute_value(const std::vector<XmlAttribute>& attributes,
                                 std::string_view name) {
  for (const XmlAttribute& attribute : attributes) {
    if (attribute.name == name) return attribute.value;
  }
  return {};
}

}  // namespace keyswap
