// `keyswap-dict coverage --html=FILE`: the coverage report as one page that
// needs nothing but itself.
#pragma once

#include <string>

#include "dictionary_tool/coverage.h"

namespace keyswap {

// The whole page. Dictionary bytes and file names are shown as UTF-8 where
// they are; any other byte 0x80-0xFF, and every control byte, is shown as
// \xHH, marked as a byte.
std::string coverage_html(Coverage& coverage, const NumberedDictionary& numbered);

}  // namespace keyswap
