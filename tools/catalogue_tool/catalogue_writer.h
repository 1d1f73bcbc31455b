// Lays message texts out as a catalogue file.
#pragma once

#include <string>

#include "catalogue/catalogue.h"
#include "catalogue_tool/message_source.h"

namespace keyswap {

struct CompiledCatalogue {
  std::string bytes;  // the whole file; empty when `error` is set
  std::string error;
};

// The catalogue holding `texts`: groups 0 to the highest group used (at
// least one), a group without texts absent; each present block is its
// offset table for indexes 0 to the highest used, then every text and its
// NUL in index order, an index without a text getting an empty one. Fails
// when a text holds a NUL or a group outgrows 0xFFFF bytes.
CompiledCatalogue compile_catalogue(const MessageTexts& texts);

}  // namespace keyswap
