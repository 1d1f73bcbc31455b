#include <new>

#include "fatal/fatal_error.h"
#include "worksheet/worksheet.h"

namespace keyswap {

WorksheetSettings worksheet_settings;

WorksheetSettings settings_for_kind(WorksheetKind kind) {
  if (kind == KIND_VERSION_4) return WorksheetSettings{15, 1, 239};
  return WorksheetSettings{22, 0, 511};
}

WorksheetKind detect_worksheet_kind(std::FILE* in) {
  for (int skipped = 0; skipped < 4; ++skipped) std::fgetc(in);
  // EOF is outside 0..255, so a file too short for the version word falls
  // through every test below.
  const int low = std::fgetc(in);
  const int high = std::fgetc(in);
  if (high == 0x04 && (low == 0x04 || low == 0x05 || low == 0x06)) return KIND_VERSION_4;
  if (high == 0x10 && low == 0x00) return KIND_VERSION_16;
  if (high == 0x06 && low == 0x00) return KIND_VERSION_6;
  return KIND_OTHER;
}

RecordBuffer make_record_buffer() {
  RecordBuffer buffer;
  try {
    // Room for the longest body a record can declare, so a label of any
    // length is read in one request and nothing is allocated during a walk.
    buffer.bytes.resize(MAX_RECORD_LENGTH);
  } catch (const std::bad_alloc&) {
    fatal_error(OUT_OF_MEMORY);
  }
  return buffer;
}

namespace {

void read_exactly(std::FILE* in, char* into, std::size_t count) {
  if (std::fread(into, 1, count, in) != count) fatal_error(FILE_READ_ERROR);
}

void write_exactly(std::FILE* out, const char* from, std::size_t count) {
  if (std::fwrite(from, 1, count, out) != count) fatal_error(FILE_WRITE_ERROR);
}

// Moves `length` body bytes from `in` to `out` (or drops them) through the
// buffer. Each chunk is read before it is written, so a body cut short in
// the input leaves its earlier chunks in the output.
void copy_body(std::FILE* in, std::FILE* out, RecordBuffer& buffer, std::size_t length) {
  std::size_t moved = 0;
  while (moved < length) {
    const std::size_t remaining = length - moved;
    const std::size_t chunk = remaining > RECORD_BUFFER_SIZE ? COPY_CHUNK_SIZE : remaining;
    read_exactly(in, buffer.bytes.data(), chunk);
    if (out != nullptr) write_exactly(out, buffer.bytes.data(), chunk);
    moved += chunk;
  }
}

}  // namespace

int next_label_record(std::FILE* in, std::FILE* out, RecordBuffer& buffer) {
  for (;;) {
    unsigned char raw[4];
    read_exactly(in, reinterpret_cast<char*>(raw), sizeof raw);
    // Both words are stored low byte first, whatever the host's order.
    const RecordHeader header{static_cast<std::uint16_t>(raw[0] | (raw[1] << 8)),
                              static_cast<std::uint16_t>(raw[2] | (raw[3] << 8))};
    if (header.type == worksheet_settings.label_record_type) {
      read_exactly(in, buffer.bytes.data(), header.length);
      buffer.length = header.length;
      return 1;
    }
    if (out != nullptr) write_exactly(out, reinterpret_cast<const char*>(raw), sizeof raw);
    copy_body(in, out, buffer, header.length);
    if (header.type == END_RECORD_TYPE) return 0;
  }
}

}  // namespace keyswap
