// keyswap-dict's XML reading for the page, which has no XML parser to link:
// a TBX, XLIFF or other XML glossary is refused with a reason the page
// shows, and a CSV or TSV glossary, the page's own kind, is read as ever.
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

}  // namespace keyswap
