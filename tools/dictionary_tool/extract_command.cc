#include "dictionary_tool/extract_command.h"

#include "dictionary_tool/po_file.h"
#include "dictionary_tool/shown_text.h"
#include "dictionary_tool/xliff_file.h"

namespace keyswap {

bool extract_format_named(std::string_view name, ExtractOptions& options) {
  if (name == "xliff" || name == "xlf") {
    options.format = ExtractFormat::xliff;
  } else if (name == "po" || name == "pot") {
    options.format = ExtractFormat::po;
  } else {
    return false;
  }
  return true;
}

std::string extract_document(const UntranslatedWords& words, const ExtractOptions& options,
                             const std::vector<std::string>& operands) {
  // Names are shown in UTF-8, any byte that is not escaped, so that the
  // document stays well formed whatever a name holds.
  ShownText names = shown_text(CodePage::none, "UTF-8");
  names.double_backslash = false;
  std::string origin;
  for (const std::string& operand : operands) {
    if (!origin.empty()) origin += ' ';
    origin += shown_line(names, operand);
  }
  return options.format == ExtractFormat::po ? po_template(words, options.languages, origin)
                                             : xliff_document(words, options.languages, origin);
}

}  // namespace keyswap
