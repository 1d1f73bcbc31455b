// Built on the C library's custom streams, which both the hosted C library
// and the WebAssembly one provide.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): names fopencookie
#endif

#include "core/memory_stream.h"

#include <stdio.h>  // NOLINT(modernize-deprecated-headers): fopencookie is declared here

#include <cerrno>
#include <cstring>

namespace keyswap {

namespace {

struct BytesCookie {
  std::string_view bytes;
  std::size_t position = 0;
};

ssize_t read_bytes(void* cookie, char* into, std::size_t size) {
  auto& source = *static_cast<BytesCookie*>(cookie);
  const std::size_t count = std::min(size, source.bytes.size() - source.position);
  std::memcpy(into, source.bytes.data() + source.position, count);
  source.position += count;
  return static_cast<ssize_t>(count);
}

// The offset type differs between C libraries; the seek takes either.
template <typename Offset>
int seek_bytes(void* cookie, Offset* offset, int whence) {
  auto& source = *static_cast<BytesCookie*>(cookie);
  const auto size = static_cast<Offset>(source.bytes.size());
  Offset base = 0;
  if (whence == SEEK_CUR) base = static_cast<Offset>(source.position);
  if (whence == SEEK_END) base = size;
  const Offset target = base + *offset;
  if (target < 0 || target > size) {
    errno = EINVAL;
    return -1;
  }
  source.position = static_cast<std::size_t>(target);
  *offset = target;
  return 0;
}

int close_bytes(void* cookie) {
  delete static_cast<BytesCookie*>(cookie);
  return 0;
}

using Sink = std::function<bool(std::string_view)>;

ssize_t write_sink(void* cookie, const char* bytes, std::size_t size) {
  const Sink& sink = *static_cast<const Sink*>(cookie);
  if (!sink(std::string_view(bytes, size))) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

void StreamClose::operator()(std::FILE* stream) const { std::fclose(stream); }

OwnedStream open_bytes_stream(std::string_view bytes) {
  cookie_io_functions_t functions{};
  functions.read = read_bytes;
  functions.seek = seek_bytes;
  functions.close = close_bytes;
  auto* cookie = new BytesCookie{bytes};
  std::FILE* stream = fopencookie(cookie, "rb", functions);
  if (stream == nullptr) delete cookie;
  return OwnedStream(stream);
}

OwnedStream open_sink_stream(const Sink& sink) {
  cookie_io_functions_t functions{};
  functions.write = write_sink;
  // The stream only reads the sink; the caller owns it.
  return OwnedStream(fopencookie(const_cast<Sink*>(&sink), "wb", functions));
}

}  // namespace keyswap
