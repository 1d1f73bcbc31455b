// Hints to the operating system about how memory will be used.
#pragma once

#include <cstddef>

namespace keyswap {

// Asks for `bytes` at `data`, not yet touched, to be backed by huge pages
// where the system offers them: a large lookup table read at random then
// costs far fewer address-translation misses. Only a hint; nothing changes
// where it is not available.
void prefer_huge_pages(void* data, std::size_t bytes);

// From here on, every block of more than a few megabytes is mapped apart
// and given back when it is freed, and each heap is trimmed once that much
// lies free at its top. The C library otherwise raises both bounds to the
// largest block freed so far: once a large dictionary's build has freed its
// lists, each thread's heap then keeps what its files' buffers no longer
// need, and every thread a megabyte more than it uses. Below the bound, a
// thread's buffers for one file are made again from its heap for the next,
// with no fresh pages. Called once threads are to start.
void keep_large_blocks_apart();

// Gives the system back the pages of freed memory the heaps still hold. A
// block freed below the C library's bound for mapping blocks apart stays in
// its heap, resident, until the heap's top is trimmed: what a long list's
// checks and a dictionary's build freed would otherwise stay resident while
// the jobs' results fill up, and add to the peak.
void give_back_free_memory();

}  // namespace keyswap
