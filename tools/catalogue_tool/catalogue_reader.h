// Reads the texts back out of a loaded catalogue.
#pragma once

#include <cstddef>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue_tool/message_source.h"

namespace keyswap {

// Entries of the offset table of `group`. The file does not store the
// length, so the table is taken to end where the lowest offset read so far
// points: the first text starts right after the table in every catalogue
// that compile_catalogue writes. 0 for an absent group.
std::size_t offset_table_entries(const MessageCatalogue& catalogue, std::size_t group);

// Every text the catalogue's ids reach, as message_text would give it. Empty
// texts are left out except the last entry of each group, which keeps the
// group's table length when the texts are compiled again.
MessageTexts catalogue_messages(const MessageCatalogue& catalogue);

// The file bytes a loaded catalogue was read from, up to its last block.
std::string catalogue_image(const MessageCatalogue& catalogue);

}  // namespace keyswap
