// Hints to the operating system about how memory will be used.
#pragma once

#include <cstddef>

namespace keyswap {

// Asks for `bytes` at `data`, not yet touched, to be backed by huge pages
// where the system offers them: a large lookup table read at random then
// costs far fewer address-translation misses. Only a hint; nothing changes
// where it is not available.
void prefer_huge_pages(void* data, std::size_t bytes);

}  // namespace keyswap
