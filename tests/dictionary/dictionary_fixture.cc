#include "dictionary/dictionary_fixture.h"

#include <cstdio>

#include "support/files.h"

namespace keyswap::testing {

Dictionary dictionary_of(const std::string& from_bytes, const std::string& to_bytes) {
  std::FILE* from = stream_of(from_bytes);
  std::FILE* to = stream_of(to_bytes);
  Dictionary dictionary;
  load_dictionary(dictionary, from, to);
  std::fclose(from);
  std::fclose(to);
  return dictionary;
}

}  // namespace keyswap::testing
