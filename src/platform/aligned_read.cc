#include "platform/aligned_read.h"

#include <cstdint>
#include <cstring>

namespace keyswap {

namespace {

constexpr std::size_t PAGE = 4096;

}  // namespace

std::size_t keep_before_page(std::string& buffer, std::size_t from, std::size_t count,
                             std::size_t room) {
  // Growing moves the bytes, so the place is worked out after it.
  if (buffer.size() < PAGE + count + room) buffer.resize(PAGE + count + room);
  const auto end = reinterpret_cast<std::uintptr_t>(buffer.data()) + count;
  const std::size_t begin = (PAGE - end % PAGE) % PAGE;
  if (begin != from && count > 0) std::memmove(buffer.data() + begin, buffer.data() + from, count);
  return begin;
}

}  // namespace keyswap
