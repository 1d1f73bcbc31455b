/*
 * Passes the string's own buffer to mkstemp, which edits it in place.
 */
#include "platform/temp_file.h"

#include <cstdlib>

namespace keyswap {

int make_temp_file(std::string& pattern) { return ::mkstemp(pattern.data()); }

}  // namespace keyswap
