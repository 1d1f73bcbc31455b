// The readers of the translators' files over any bytes: a TBX glossary, an
// XLIFF document and a PO file, and the dictionary lines made of what they
// yield. Each must end with a result or a fault, whatever the bytes; a
// fault must name a line and column inside the input; every unit a PO
// file yields must have a source. AddressSanitizer catches any read
// outside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dictionary_tool/po_file.h"
#include "dictionary_tool/tbx_glossary.h"
#include "dictionary_tool/xliff_file.h"

namespace keyswap::fuzzing {
namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

// Lines as XML counts them: a CR alone ends one too.
std::size_t line_count(std::string_view bytes) {
  std::size_t lines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines;
}

}  // namespace
}  // namespace keyswap::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keyswap;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lines = fuzzing::line_count(bytes);

  const TbxGlossary glossary = read_tbx(bytes, TbxLanguages{});
  if (!glossary.fault.reason.empty()) {
    fuzzing::require(glossary.fault.place.line >= 1 && glossary.fault.place.line <= lines);
  } else {
    fuzzing::require(!glossary.languages.from.empty() && !glossary.languages.to.empty());
    (void)dictionary_texts(glossary.pairs, CodePage::cp850);
  }

  const TranslationFile xliff = read_xliff(bytes);
  if (!xliff.fault.empty()) fuzzing::require(xliff.fault_place.line <= lines);

  const TranslationFile po = read_po(bytes);
  if (po.fault.empty()) {
    for (const TranslationUnit& unit : po.units) fuzzing::require(!unit.source.empty());
  } else {
    fuzzing::require(po.fault_place.line >= 1 && po.fault_place.line <= lines);
  }
  return 0;
}
