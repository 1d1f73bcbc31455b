// `keyswap-dict coverage --html=FILE`: the coverage report as one page that
// needs nothing but itself.
#pragma once

#include <string>

#include "dictionary_tool/coverage.h"

namespace keyswap {

// The whole page, in UTF-8: file names as UTF-8 where they are, keywords
// in the dictionaries' code page (dictionary_page) decoded, figures
// grouped as `reader` groups them. A byte with no character there, and
// every control byte, is shown as \xHH, marked as a byte. The files are
// grouped by folder, with a box that filters them by name.
std::string coverage_html(Coverage& coverage, const NumberedDictionary& numbered,
                          const Reader& reader = Reader{});

}  // namespace keyswap
