// Making a new temporary file.
#pragma once

#include <string>

namespace keyswap {

// mkstemp: replaces the trailing XXXXXX of `pattern` and creates the file,
// readable and writable by its owner alone. Returns its descriptor, or -1
// with errno set. It lives in a file of its own so that a test build of the
// command can replace it at link time, to have a folder take no new file.
int make_temp_file(std::string& pattern);

}  // namespace keyswap
