/*
 * Builds short texts on a word's contexts and count; a context without a place reads "FILE: TEXT",
 * with no comma.
 */
#include "dictionary_tool/translation_units.h"

namespace keyswap {

std::string context_line(const WordContext& context) {
  std::string line = context.file;
  if (!context.place.empty()) line.append(", ").append(context.place);
  line.append(": ").append(context.text);
  return line;
}

std::string times_text(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " time" : " times");
}

}  // namespace keyswap
