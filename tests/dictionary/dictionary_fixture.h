// Dictionaries for tests, loaded from the bytes of the two files.
#pragma once

#include <string>

#include "dictionary/dictionary.h"

namespace keyswap::testing {

// Loads the dictionary pair whose files hold `from_bytes` and `to_bytes`.
Dictionary dictionary_of(const std::string& from_bytes, const std::string& to_bytes);

}  // namespace keyswap::testing
