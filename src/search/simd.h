// Sixteen bytes at a time: the few vector operations the search and the
// worksheet's label batches use, on SSE2 where the target has it and in
// plain loops elsewhere (or when KEYSWAP_PORTABLE_SIMD asks for them, so
// that the loops are built and tested on any machine). Both give the same
// results bit for bit.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(KEYSWAP_PORTABLE_SIMD)
#define KEYSWAP_SIMD_SSE2 1
#include <emmintrin.h>
#endif

namespace keyswap::simd {

#ifdef KEYSWAP_SIMD_SSE2

using Bytes = __m128i;

inline Bytes load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
inline void store(void* at, Bytes bytes) { _mm_storeu_si128(static_cast<__m128i*>(at), bytes); }
inline Bytes zero() { return _mm_setzero_si128(); }
inline Bytes splat8(int byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
inline Bytes splat16(std::uint16_t half) { return _mm_set1_epi16(static_cast<short>(half)); }
inline Bytes bit_or(Bytes a, Bytes b) { return _mm_or_si128(a, b); }
inline Bytes bit_and(Bytes a, Bytes b) { return _mm_and_si128(a, b); }
inline Bytes bit_xor(Bytes a, Bytes b) { return _mm_xor_si128(a, b); }
inline Bytes sub8(Bytes a, Bytes b) { return _mm_sub_epi8(a, b); }
// All ones in each byte where a's byte is less than b's, both signed.
inline Bytes less8(Bytes a, Bytes b) { return _mm_cmplt_epi8(a, b); }
inline Bytes eq8(Bytes a, Bytes b) { return _mm_cmpeq_epi8(a, b); }
inline Bytes eq16(Bytes a, Bytes b) { return _mm_cmpeq_epi16(a, b); }
// Bit i set where byte i has its top bit set.
inline unsigned mask8(Bytes bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }
inline std::uint64_t low64(Bytes bytes) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes));
}
inline std::uint64_t high64(Bytes bytes) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes)));
}
// Bit i set where values[i] < bound, for the four values from `values` on.
inline unsigned below4(const std::int32_t* values, std::int32_t bound) {
  const __m128i less = _mm_cmplt_epi32(load(values), _mm_set1_epi32(bound));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(less)));
}

#else

struct Bytes {
  unsigned char b[16];
};

inline Bytes load(const void* at) {
  Bytes bytes;
  std::memcpy(bytes.b, at, 16);
  return bytes;
}
inline void store(void* at, Bytes bytes) { std::memcpy(at, bytes.b, 16); }
inline Bytes zero() { return Bytes{}; }
inline Bytes splat8(int byte) {
  Bytes bytes;
  std::memset(bytes.b, byte & 0xFF, 16);
  return bytes;
}
inline Bytes splat16(std::uint16_t half) {
  Bytes bytes;
  for (int i = 0; i < 16; i += 2) {
    bytes.b[i] = static_cast<unsigned char>(half & 0xFF);
    bytes.b[i + 1] = static_cast<unsigned char>(half >> 8);
  }
  return bytes;
}
template <typename Op>
inline Bytes each(Bytes a, Bytes b, Op op) {
  Bytes out;
  for (int i = 0; i < 16; ++i) out.b[i] = static_cast<unsigned char>(op(a.b[i], b.b[i]));
  return out;
}
inline Bytes bit_or(Bytes a, Bytes b) {
  return each(a, b, [](unsigned x, unsigned y) { return x | y; });
}
inline Bytes bit_and(Bytes a, Bytes b) {
  return each(a, b, [](unsigned x, unsigned y) { return x & y; });
}
inline Bytes bit_xor(Bytes a, Bytes b) {
  return each(a, b, [](unsigned x, unsigned y) { return x ^ y; });
}
inline Bytes sub8(Bytes a, Bytes b) {
  return each(a, b, [](unsigned x, unsigned y) { return x - y; });
}
inline Bytes less8(Bytes a, Bytes b) {
  return each(a, b, [](unsigned x, unsigned y) {
    return static_cast<signed char>(x) < static_cast<signed char>(y) ? 0xFFU : 0U;
  });
}
inline Bytes eq8(Bytes a, Bytes b) {
  return each(a, b, [](unsigned x, unsigned y) { return x == y ? 0xFFU : 0U; });
}
inline Bytes eq16(Bytes a, Bytes b) {
  Bytes out;
  for (int i = 0; i < 16; i += 2) {
    const bool same = a.b[i] == b.b[i] && a.b[i + 1] == b.b[i + 1];
    out.b[i] = out.b[i + 1] = same ? 0xFF : 0;
  }
  return out;
}
inline unsigned mask8(Bytes bytes) {
  unsigned mask = 0;
  for (int i = 0; i < 16; ++i) mask |= static_cast<unsigned>(bytes.b[i] >> 7) << i;
  return mask;
}
inline std::uint64_t low64(Bytes bytes) {
  std::uint64_t half;
  std::memcpy(&half, bytes.b, 8);
  return half;
}
inline std::uint64_t high64(Bytes bytes) {
  std::uint64_t half;
  std::memcpy(&half, bytes.b + 8, 8);
  return half;
}
inline unsigned below4(const std::int32_t* values, std::int32_t bound) {
  unsigned mask = 0;
  for (int i = 0; i < 4; ++i) mask |= (values[i] < bound ? 1U : 0U) << i;
  return mask;
}

#endif

}  // namespace keyswap::simd
