#include "platform/text_reader.h"

#include <cstring>

namespace keyswap {

namespace {

constexpr std::size_t BLOCK_SIZE = 1 << 16;

// Makes at least one unused byte available; false at the end or on failure.
bool fill(TextReader& reader) {
  if (reader.next < reader.block.size()) return true;
  if (reader.ended || reader.failed) return false;
  reader.block.resize(BLOCK_SIZE);
  std::size_t got = std::fread(reader.block.data(), 1, BLOCK_SIZE, reader.file);
  reader.block.resize(got);
  reader.next = 0;
  if (got == 0) {
    if (std::ferror(reader.file) != 0) {
      reader.failed = true;
    } else {
      reader.ended = true;
    }
    return false;
  }
  // Everything from a 0x1A on is not part of the text.
  const void* stop = std::memchr(reader.block.data(), TEXT_END_OF_FILE, got);
  if (stop != nullptr) {
    reader.block.resize(static_cast<const char*>(stop) - reader.block.data());
    reader.ended = true;
    return !reader.block.empty();
  }
  return true;
}

}  // namespace

TextReader make_text_reader(std::FILE* file) {
  TextReader reader;
  reader.file = file;
  return reader;
}

LineRead read_text_line(TextReader& reader, std::string& line) {
  line.clear();
  bool any = false;
  while (fill(reader)) {
    any = true;
    const char* start = reader.block.data() + reader.next;
    std::size_t available = reader.block.size() - reader.next;
    const void* lf = std::memchr(start, '\n', available);
    if (lf == nullptr) {
      line.append(start, available);
      reader.next += available;
      continue;
    }
    std::size_t take = static_cast<const char*>(lf) - start;
    line.append(start, take);
    reader.next += take + 1;
    // The line holds every byte up to the LF, even across blocks, so its
    // last byte is the one directly before the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LineRead::line;
  }
  if (reader.failed) return LineRead::error;
  return any ? LineRead::line : LineRead::end;
}

}  // namespace keyswap
