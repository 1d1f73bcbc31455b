// Hints to the operating system about how memory will be used.
#pragma once

#include <cstddef>

namespace keyswap {

// Asks for `bytes` at `data`, not yet touched, to be backed by huge pages
// where the system offers them: a large lookup table read at random then
// costs far fewer address-translation misses. Only a hint; nothing changes
// where it is not available.
void prefer_huge_pages(void* data, std::size_t bytes);

// From here on, every large block is mapped apart and given back when it is
// freed. The C library otherwise raises that bound to the largest block
// freed so far: once a large dictionary's build has freed its lists, each
// thread's own blocks then stay in its heap when freed, and every thread
// keeps a megabyte more than it uses. Called once threads are to start.
void keep_large_blocks_apart();

}  // namespace keyswap
