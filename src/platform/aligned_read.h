// Where a block read from a file should land in memory.
#pragma once

#include <cstddef>
#include <string>

namespace keyswap {

// Moves the `count` bytes at buffer[from] to where they end on a page
// boundary, within the first page of `buffer`, and makes room for `room`
// bytes after them; returns where they now begin. A block read behind
// them then lands on a page boundary: the kernel copies a file's pages
// into such memory faster than into memory that begins anywhere else.
std::size_t keep_before_page(std::string& buffer, std::size_t from, std::size_t count,
                             std::size_t room);

}  // namespace keyswap
