#include "platform/memory_hints.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace keyswap {

void prefer_huge_pages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  // Only whole huge pages inside the range can be given.
  constexpr std::size_t HUGE_PAGE = std::size_t{1} << 21;
  auto* start = static_cast<char*>(data);
  std::size_t misalignment = reinterpret_cast<std::uintptr_t>(start) % HUGE_PAGE;
  std::size_t skip = misalignment == 0 ? 0 : HUGE_PAGE - misalignment;
  // Data 4096 bytes past a boundary skips 2093056 bytes; returning here keeps the unsigned
  // subtraction below from wrapping.
  if (bytes <= skip) return;
  std::size_t whole = (bytes - skip) / HUGE_PAGE * HUGE_PAGE;
  if (whole > 0) ::madvise(start + skip, whole, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void keep_large_blocks_apart() {
#if defined(__GLIBC__)
  // Above the buffers a worksheet's translation keeps (its 1 MiB block and
  // what grows with it); setting the bounds stops their growth.
  constexpr int LARGE_BLOCK = 4 * 1024 * 1024;
  ::mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK);
  ::mallopt(M_TRIM_THRESHOLD, LARGE_BLOCK);
#endif
}

void give_back_free_memory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace keyswap
