#include "platform/text_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace keyswap {

namespace {

constexpr std::size_t BLOCK_SIZE = 1 << 16;

// Reads what the file has to give, up to `count` bytes, into `into`: as
// soon as anything is there, not once `count` bytes have come. -1 on
// failure, 0 at the end.
long read_available(std::FILE* file, char* into, std::size_t count) {
  const int fd = ::fileno(file);
  if (fd < 0) {
    const std::size_t got = std::fread(into, 1, count, file);
    return got == 0 && std::ferror(file) != 0 ? -1 : static_cast<long>(got);
  }
  for (;;) {
    const ssize_t got = ::read(fd, into, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Reads more bytes behind the unused ones; false at the end or on failure.
// The block only grows, and what it holds past the bytes read is never
// read, so it is cleared once, when it grows, not on every read.
bool read_more(TextReader& reader) {
  if (reader.ended || reader.failed) return false;
  const std::size_t kept = reader.filled - reader.next;
  if (kept > 0 && reader.next > 0) {
    std::memmove(reader.block.data(), reader.block.data() + reader.next, kept);
  }
  reader.next = 0;
  reader.filled = kept;
  if (reader.block.size() < kept + BLOCK_SIZE) reader.block.resize(kept + BLOCK_SIZE);
  const long got = read_available(reader.file, reader.block.data() + kept, BLOCK_SIZE);
  const int read_error = errno;
  if (got <= 0) {
    if (got < 0) {
      reader.failed = true;
      reader.error = read_error;
    } else {
      reader.ended = true;
    }
    return false;
  }
  reader.filled = kept + static_cast<std::size_t>(got);
  // Everything from a 0x1A on is not part of the text.
  const void* stop =
      std::memchr(reader.block.data() + kept, TEXT_END_OF_FILE, static_cast<std::size_t>(got));
  if (stop != nullptr) {
    reader.filled = static_cast<std::size_t>(static_cast<const char*>(stop) - reader.block.data());
    reader.ended = true;
    return reader.filled > kept;
  }
  return true;
}

// Makes at least one unused byte available; false at the end or on failure.
bool fill(TextReader& reader) { return reader.next < reader.filled || read_more(reader); }

// Appends the next line to `line`, keeping what it held, where its line end
// has been read already: false where it has not, and nothing is taken.
bool append_line_in_block(TextReader& reader, std::string& line) {
  const char* start = reader.block.data() + reader.next;
  const std::size_t available = reader.filled - reader.next;
  const void* lf = std::memchr(start, '\n', available);
  if (lf == nullptr) return false;
  const auto take = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
  const void* nul = std::memchr(start, '\0', take);
  std::size_t keep = take;
  if (nul != nullptr) {
    keep = static_cast<std::size_t>(static_cast<const char*>(nul) - start);
  } else if (keep > 0 && start[keep - 1] == '\r') {
    --keep;
  }
  line.append(start, keep);
  reader.next += take + 1;
  return true;
}

// Appends the next line to `line`, keeping what it held; its text ends at
// its first NUL byte.
LineRead append_line(TextReader& reader, std::string& line) {
  // Most lines lie within the bytes read already.
  if (reader.next < reader.filled && append_line_in_block(reader, line)) {
    return LineRead::line;
  }
  const std::size_t begin = line.size();
  bool any = false;
  bool cut = false;  // a NUL was met: the rest of the line is not kept
  while (fill(reader)) {
    any = true;
    const char* start = reader.block.data() + reader.next;
    const std::size_t available = reader.filled - reader.next;
    const void* lf = std::memchr(start, '\n', available);
    const std::size_t take =
        lf == nullptr ? available : static_cast<std::size_t>(static_cast<const char*>(lf) - start);
    if (!cut) {
      std::size_t keep = take;
      const void* nul = std::memchr(start, '\0', take);
      if (nul != nullptr) {
        keep = static_cast<std::size_t>(static_cast<const char*>(nul) - start);
        cut = true;
      }
      line.append(start, keep);
    }
    if (lf == nullptr) {
      reader.next += available;
      continue;
    }
    reader.next += take + 1;
    // The line holds every byte up to the LF, even across blocks, so its
    // last byte is the one directly before the LF.
    if (!cut && line.size() > begin && line.back() == '\r') line.pop_back();
    return LineRead::line;
  }
  if (reader.failed) return LineRead::error;
  return any ? LineRead::line : LineRead::end;
}

}  // namespace

TextReader make_text_reader(std::FILE* file, const char* name) {
  TextReader reader;
  reader.file = file;
  reader.name = name;
  return reader;
}

LineRead read_text_line_to_nul(TextReader& reader, std::string& line) {
  line.clear();
  return append_line(reader, line);
}

LineRead append_text_line_to_nul(TextReader& reader, std::string& text) {
  return append_line(reader, text);
}

bool starts_with_two_nuls(TextReader& reader) {
  // Only the start of the file is looked at, before any line is read; a
  // second byte is waited for only when the first is a NUL.
  for (std::size_t wanted = 1; wanted <= 2; ++wanted) {
    while (reader.filled - reader.next < wanted) {
      if (!read_more(reader)) return false;
    }
    if (reader.block[reader.next + wanted - 1] != '\0') return false;
  }
  return true;
}

}  // namespace keyswap
