// The small text helpers of keyswap-dict's XML files, apart from the parser
// so that a build without one (the browser page's) shares them.
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_tool/xml_stream.h"

namespace keyswap {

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
