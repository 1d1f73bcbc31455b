// KEYSWAP_ADDRESS_SANITIZER is defined when the address sanitizer is built
// in (by GCC or Clang): it reserves far more address space than the limits
// the memory tests run their children under, so those tests skip.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KEYSWAP_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEYSWAP_ADDRESS_SANITIZER 1
#endif
#endif

namespace keyswap::testing {

#ifdef KEYSWAP_ADDRESS_SANITIZER
inline constexpr bool ADDRESS_SANITIZER = true;
#else
inline constexpr bool ADDRESS_SANITIZER = false;
#endif

// Why such a test skips, and where it runs.
inline constexpr const char* ADDRESS_SPACE_SKIP =
    "the address sanitizer reserves more address space than the limit: the release build "
    "(cmake --workflow --preset test) checks this";

}  // namespace keyswap::testing
