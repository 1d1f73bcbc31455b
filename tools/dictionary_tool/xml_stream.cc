#include "dictionary_tool/xml_stream.h"
#include "i18n/localized.h"

// The library is built with document type support, which the guards
// against entity expansion below are declared under.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace keyswap {

namespace {

// Blocks handed to the parser: a file's bytes are never all in memory.
constexpr std::size_t XML_BLOCK = std::size_t{1} << 16;

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
using ParserPtr = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

struct ReadState {
  XML_Parser parser = nullptr;
  const XmlHandlers* handlers = nullptr;
  std::vector<std::string> texts;  // per open element, the text directly inside it
  std::size_t held = 0;            // bytes in `texts` altogether
  std::string fault;
  XmlPlace fault_place;
  std::vector<XmlAttribute> attributes;
};

XmlPlace current_place(XML_Parser parser) {
  return XmlPlace{static_cast<std::size_t>(XML_GetCurrentLineNumber(parser)),
                  static_cast<std::size_t>(XML_GetCurrentColumnNumber(parser)) + 1};
}

void stop(ReadState& state, std::string reason) {
  if (state.fault.empty()) {
    state.fault = std::move(reason);
    state.fault_place = current_place(state.parser);
  }
  XML_StopParser(state.parser, XML_FALSE);
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<ReadState*>(data);
  if (state.texts.size() >= XML_DEEPEST) {
    stop(state,
         localized_format("elements nest deeper than %s levels", {std::to_string(XML_DEEPEST)}));
    return;
  }
  state.attributes.clear();
  for (const XML_Char** at = attributes; *at != nullptr; at += 2) {
    state.attributes.push_back(XmlAttribute{at[0], at[1]});
  }
  state.texts.emplace_back();
  if (state.handlers->start) {
    state.handlers->start(name, state.attributes, current_place(state.parser));
  }
}

void XMLCALL on_end(void* data, const XML_Char* name) {
  auto& state = *static_cast<ReadState*>(data);
  if (state.texts.empty()) return;
  std::string text = std::move(state.texts.back());
  state.texts.pop_back();
  state.held -= text.size();
  if (!state.handlers->end) return;
  std::string fault = state.handlers->end(name, text);
  if (!fault.empty()) stop(state, std::move(fault));
}

void XMLCALL on_text(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<ReadState*>(data);
  if (state.texts.empty() || length <= 0) return;
  const auto size = static_cast<std::size_t>(length);
  if (state.held + size > XML_LONGEST_TEXT) {
    stop(state,
         localized_format("holds a text longer than %s bytes", {std::to_string(XML_LONGEST_TEXT)}));
    return;
  }
  state.held += size;
  state.texts.back().append(text, size);
}

// Any entity declared in the document could expand without bound or name
// a file elsewhere: the document is refused at the declaration.
void XMLCALL on_entity_declaration(void* data, const XML_Char* /*name*/, int /*parameter*/,
                                   const XML_Char* /*value*/, int /*value_length*/,
                                   const XML_Char* /*base*/, const XML_Char* /*system_id*/,
                                   const XML_Char* /*public_id*/, const XML_Char* /*notation*/) {
  stop(*static_cast<ReadState*>(data),
       localized(
           "declares an entity, which is refused (it could expand without bound or read another "
           "file)"));
}

ParserPtr make_parser(ReadState& state) {
  ParserPtr parser(XML_ParserCreate("UTF-8"));
  if (!parser) throw std::bad_alloc();
  state.parser = parser.get();
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);
  XML_SetEntityDeclHandler(parser.get(), on_entity_declaration);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  // A second guard should a declaration slip past the first: expansion
  // beyond a small factor of the input is refused by the parser itself.
  XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser.get(), 10.0F);
  XML_SetBillionLaughsAttackProtectionActivationThreshold(parser.get(), 1U << 20);
  return parser;
}

// Hands one block to the parser; false when the read is over.
bool parse_block(ReadState& state, const char* bytes, std::size_t size, bool last,
                 XmlFault& fault) {
  if (XML_Parse(state.parser, bytes, static_cast<int>(size), last ? XML_TRUE : XML_FALSE) ==
      XML_STATUS_OK) {
    return true;
  }
  if (!state.fault.empty()) {
    fault.place = state.fault_place;
    fault.reason = state.fault;
  } else {
    fault.place = current_place(state.parser);
    fault.reason = XML_ErrorString(XML_GetErrorCode(state.parser));
  }
  return false;
}

}  // namespace

XmlFault read_xml(std::FILE* file, const XmlHandlers& handlers) {
  ReadState state;
  state.handlers = &handlers;
  const ParserPtr parser = make_parser(state);
  XmlFault fault;
  std::string block(XML_BLOCK, '\0');
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got < block.size() && std::ferror(file) != 0) {
      fault.read_error = true;
      fault.reason = localized_format("cannot be read: %s", {std::strerror(errno)});
      return fault;
    }
    const bool last = got < block.size();
    if (!parse_block(state, block.data(), got, last, fault) || last) return fault;
  }
}

XmlFault read_xml(std::string_view bytes, const XmlHandlers& handlers) {
  ReadState state;
  state.handlers = &handlers;
  const ParserPtr parser = make_parser(state);
  XmlFault fault;
  while (bytes.size() > XML_BLOCK) {
    if (!parse_block(state, bytes.data(), XML_BLOCK, false, fault)) return fault;
    bytes.remove_prefix(XML_BLOCK);
  }
  parse_block(state, bytes.data(), bytes.size(), true, fault);
  return fault;
}

}  // namespace keyswap
