// Pixel input and output for the AVX2 kernels (included only by files built
// with -mavx2): eight pixels as 32-bit lanes, the blocks of a buffer, and
// the reference for the lanes a kernel leaves open.
#pragma once

#if defined(__AVX2__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "color/engine/engine.h"
#include "color/transform.h"

namespace avx2_pixels {

inline __m256i clamp_bytes(__m256i v) {
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// What the vector lanes leave open goes to the reference; the last colour is
// remembered, since a flat grey is undecided in every pixel.
struct Fallback {
  const PreparedSettings& p;
  uint32_t last_key = 0xffffffff;
  uint8_t last_out[3] = {0, 0, 0};

  __attribute__((noinline)) void fix(uint32_t rgb, uint8_t* out) {
    if (rgb != last_key) {
      const uint8_t in[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb >> 16)};
      transform_pixel(in, last_out, p.shift, p.settings.temperature, p.settings.exposure);
      last_key = rgb;
    }
    out[0] = last_out[0];
    out[1] = last_out[1];
    out[2] = last_out[2];
  }
};

// Eight pixels as lanes R | G << 8 | B << 16 (| A << 24).
template <int BPP>
inline __m256i load_pixels(const uint8_t* in) {
  if (BPP == 4) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i spread_high =
      _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  const __m128i low =
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), spread);
  const __m128i high =
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8)), spread_high);
  return _mm256_set_m128i(high, low);
}

template <int BPP>
inline void store_pixels(uint8_t* out, __m256i pixels) {
  if (BPP == 4) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
    return;
  }
  const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, pack),
                                                     _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
}

// Runs block(in, out, valid) over the buffer eight pixels at a time; the
// last few pixels go through a padded copy, so that no load or store leaves
// the buffers (valid says how many lanes are real).
template <int BPP, typename Block>
inline void for_blocks(const uint8_t* src, uint8_t* dst, size_t n, Block block) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) block(src + i * BPP, dst + i * BPP, 8);
  if (i < n) {
    const size_t rest = n - i;
    alignas(32) uint8_t padded[8 * 4] = {};
    std::memcpy(padded, src + i * BPP, rest * BPP);
    block(padded, padded, static_cast<int>(rest));
    std::memcpy(dst + i * BPP, padded, rest * BPP);
  }
}

// Lanes R | G << 8 | B << 16 of the result (alpha from the input's lanes)
// to out, then the open lanes (bits of `open`) from the reference.
template <int BPP>
inline void store_with_fallback(uint8_t* out, __m256i pixels, __m256i ro, __m256i go, __m256i bo,
                                int open, Fallback* fallback) {
  alignas(32) uint32_t original[8];
  if (open) _mm256_store_si256(reinterpret_cast<__m256i*>(original), pixels);
  __m256i result =
      _mm256_or_si256(_mm256_or_si256(ro, _mm256_slli_epi32(go, 8)), _mm256_slli_epi32(bo, 16));
  if (BPP == 4)
    result = _mm256_or_si256(
        result, _mm256_and_si256(pixels, _mm256_set1_epi32(static_cast<int>(0xff000000u))));
  store_pixels<BPP>(out, result);
  for (int lanes = open; lanes; lanes &= lanes - 1) {
    const int lane = __builtin_ctz(static_cast<unsigned>(lanes));
    fallback->fix(original[lane] & 0xffffff, out + lane * BPP);
  }
}

}  // namespace avx2_pixels

#endif
