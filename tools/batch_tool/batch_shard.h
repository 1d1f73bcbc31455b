// A batch split into N shards, so that N runs, on one machine or many,
// translate every file exactly once: a file belongs to the shard its path
// below the folder named hashes to, whatever the machine or the order of
// the walk.
#pragma once

#include <cstdint>
#include <string_view>

namespace keyswap {

struct Shard {
  std::uint64_t index = 0;  // K, from 0 to count - 1
  std::uint64_t count = 1;  // N; 1 takes every file
};

// The most shards a batch may be split into.
constexpr std::uint64_t MAX_SHARDS = 1'000'000;

// Reads "K/N", 0 <= K < N <= MAX_SHARDS; false for anything else.
bool read_shard(std::string_view text, Shard& shard);

// FNV-1a, 64 bits: the same on every machine and in every build.
std::uint64_t path_hash(std::string_view path);

bool in_shard(const Shard& shard, std::string_view path);

}  // namespace keyswap
