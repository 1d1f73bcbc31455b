// Standard streams over memory and over a sink, so that the walks, which
// read and write streams, serve inputs held in memory and outputs handed to
// a caller's function alike.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

namespace keyswap {

// Closes a stream made here when its owner goes.
struct StreamClose {
  void operator()(std::FILE* stream) const;
};
using OwnedStream = std::unique_ptr<std::FILE, StreamClose>;

// A read-only stream of `bytes`, which outlive it; it seeks, and reads
// through the standard library alone (it has no descriptor). Null when no
// stream can be made.
OwnedStream open_bytes_stream(std::string_view bytes);

// A write-only stream whose bytes go to `sink` (which outlives it) as the
// stream's buffer fills and when it is flushed; a sink that returns false
// makes the write fail. Null when no stream can be made.
OwnedStream open_sink_stream(const std::function<bool(std::string_view)>& sink);

}  // namespace keyswap
