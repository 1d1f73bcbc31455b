/*
 * Reads a shard written as K/N and picks its files by the hash of their path modulo N, so that for
 * one N each path belongs to exactly one K.
 */
#include "batch_tool/batch_shard.h"

#include <charconv>

namespace keyswap {

namespace {

bool read_number(std::string_view text, std::uint64_t& number) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // A number that overflows sets the error, and one with a tail, such as "12x", stops before the
  // end.
  return error == std::errc() && stop == end;
}

}  // namespace

bool read_shard(std::string_view text, Shard& shard) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  Shard read;
  if (!read_number(text.substr(0, slash), read.index) ||
      !read_number(text.substr(slash + 1), read.count)) {
    return false;
  }
  if (read.count == 0 || read.count > MAX_SHARDS || read.index >= read.count) return false;
  shard = read;
  return true;
}

std::uint64_t path_hash(std::string_view path) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : path) {
    // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and
    // change the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

bool in_shard(const Shard& shard, std::string_view path) {
  return shard.count <= 1 || path_hash(path) % shard.count == shard.index;
}

}  // namespace keyswap
