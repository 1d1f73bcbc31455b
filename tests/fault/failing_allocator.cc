// Replacement global operator new and delete, every form, for a test-only
// build of the command. With KEYSWAP_FAIL_ALLOCATION=n in the environment
// the n-th C++ allocation of the process fails (bad_alloc, or null for the
// nothrow forms); n = 0 fails none. Whenever the variable is set, the number
// of allocations made is written to standard error at exit, as
// "allocations: N", so a test can try every one of them in turn.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

struct AllocationPlan {
  bool active = false;
  unsigned long fail_at = 0;  // 0: none
  unsigned long count = 0;
};

void report_count();

AllocationPlan& plan() {
  // Read on the first allocation, which may come before main.
  static AllocationPlan the_plan = [] {
    AllocationPlan p;
    const char* value = std::getenv("KEYSWAP_FAIL_ALLOCATION");
    if (value != nullptr) {
      p.active = true;
      p.fail_at = std::strtoul(value, nullptr, 10);
      std::atexit(report_count);
    }
    return p;
  }();
  return the_plan;
}

void report_count() { std::fprintf(stderr, "allocations: %lu\n", plan().count); }

// True when this allocation is the one to fail.
bool fails_now() {
  AllocationPlan& p = plan();
  if (!p.active) return false;
  ++p.count;
  return p.count == p.fail_at;
}

void* allocate(std::size_t size, std::size_t alignment) {
  if (fails_now()) return nullptr;
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
  void* p = allocate(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

constexpr std::size_t PLAIN = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) { return allocate_or_throw(size, PLAIN); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, PLAIN); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, PLAIN);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, PLAIN);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
