// The catalogue parser and lookup over any bytes.
//
// Each input is parsed with parse_catalogue from a memory stream. The
// result code must be the one the file's first bytes call for, a failed
// parse must leave the catalogue empty, and after a successful one every id
// from 0x0000 to 0xFFFF must give exactly the text a direct reading of the
// bytes gives: the text its offset names, up to its NUL, or an empty text
// wherever the group, the offset-table entry, the offset or the NUL lies
// outside the loaded block. AddressSanitizer catches any read outside.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "catalogue/catalogue.h"

namespace keyswap::fuzzing {
namespace {

unsigned word_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Where each group's block lies in the file, as the format defines it.
struct Layout {
  int result = CATALOGUE_OK;
  unsigned group_count = 0;
  std::size_t sizes_at = 8;              // the group size table
  std::vector<std::string_view> blocks;  // of the groups an id can name (0-255)
};

Layout model_layout(std::string_view file) {
  Layout layout;
  auto fail = [&](int code) {
    layout.result = code;
    return layout;
  };
  if (file.size() < 4) return fail(CATALOGUE_SHORT_READ);
  if (word_at(file, 0) != CATALOGUE_MAGIC || word_at(file, 2) != 1)
    return fail(CATALOGUE_BAD_MAGIC);
  if (file.size() < 6) return fail(CATALOGUE_SHORT_READ);
  if (word_at(file, 4) != 1) return fail(CATALOGUE_BAD_HEADER);
  if (file.size() < 8) return fail(CATALOGUE_SHORT_READ);
  layout.group_count = word_at(file, 6);
  if (layout.group_count == 0) return fail(CATALOGUE_NO_GROUPS);
  std::size_t at = layout.sizes_at + 2 * std::size_t{layout.group_count};
  if (file.size() < at) return fail(CATALOGUE_SHORT_READ);
  for (unsigned g = 0; g < layout.group_count; ++g) {
    std::size_t block_size = word_at(file, layout.sizes_at + 2 * g);
    if (file.size() - at < block_size) return fail(CATALOGUE_SHORT_READ);
    if (g < 256) layout.blocks.push_back(file.substr(at, block_size));
    at += block_size;
  }
  return layout;
}

std::string_view model_text(const Layout& layout, MessageId id) {
  unsigned group = id >> 8;
  unsigned index = id & 0xFF;
  if (group >= layout.blocks.size()) return {};
  std::string_view block = layout.blocks[group];
  if (2 * std::size_t{index} + 2 > block.size()) return {};
  std::size_t offset = word_at(block, 2 * index);
  if (offset >= block.size()) return {};
  std::size_t nul = block.find('\0', offset);
  if (nul == std::string_view::npos) return {};
  return block.substr(offset, nul - offset);
}

}  // namespace
}  // namespace keyswap::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace keyswap;
  using namespace keyswap::fuzzing;
  std::string_view file(reinterpret_cast<const char*>(data), size);
  FilePtr stream = stream_over(file);
  if (!stream) return 0;
  MessageCatalogue catalogue;
  const int result = parse_catalogue(stream.get(), catalogue);
  const Layout layout = model_layout(file);
  if (result != layout.result) finding("result code differs from the file's layout");
  if (result != CATALOGUE_OK) {
    if (catalogue.group_count != 0) finding("a failed parse left a group count");
    for (const auto& block : catalogue.group_blocks) {
      if (block) finding("a failed parse kept a block");
    }
  } else if (catalogue.group_count != layout.group_count) {
    finding("group count differs from the file");
  }
  // Every id, including those of a catalogue that failed to load: a lookup
  // never reads outside what is loaded.
  for (unsigned id = 0; id <= 0xFFFF; ++id) {
    std::string_view got = catalogue_text(catalogue, static_cast<MessageId>(id));
    std::string_view want = result == CATALOGUE_OK ? model_text(layout, static_cast<MessageId>(id))
                                                   : std::string_view();
    if (got != want) finding("catalogue_text differs from the bytes of the file");
  }
  return 0;
}
