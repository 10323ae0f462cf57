// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel input and output for the AVX2 kernels (empty unless the including
// file is built with -mavx2, as x86-64 builds their files): eight pixels as
// 32-bit lanes, the blocks of a buffer, and the reference for the lanes a
// kernel leaves open.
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

// Whether a lane of red or blue outputs before clamping lies outside 0 to 255.
inline bool any_clamped(__m256i ro_raw, __m256i bo_raw) {
  const __m256i outside =
      _mm256_and_si256(_mm256_or_si256(ro_raw, bo_raw), _mm256_set1_epi32(~0xff));
  return !_mm256_testz_si256(outside, outside);
}

// A run of blocks between two settlements of the reference: the block loop
// itself calls nothing (a call there costs the loop its registers).
constexpr size_t BLOCKS_PER_RUN = 64;

// What the vector lanes leave open goes to the reference: noted while a run
// of blocks is stored, then settled. The last colour is remembered, since a
// flat grey is undecided in every pixel.
struct Fallback {
  explicit Fallback(const PreparedSettings& prepared) : p(prepared) {}

  const PreparedSettings& p;
  uint32_t last_key = 0xffffffff;
  uint8_t last_out[3] = {0, 0, 0};
  unsigned noted = 0;
  uint32_t colour[8 * BLOCKS_PER_RUN];  // the input, kept for in-place runs
  uint32_t pixel[8 * BLOCKS_PER_RUN];   // from the run's first pixel

  // The lanes set in `open` of a block of input lanes `pixels`, whose first
  // pixel is `first` pixels into the run.
  void note(__m256i pixels, int open, unsigned first) {
    alignas(32) uint32_t original[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(original), pixels);
    for (int lanes = open; lanes; lanes &= lanes - 1) {
      const int lane = __builtin_ctz(static_cast<unsigned>(lanes));
      colour[noted] = original[lane] & 0xffffff;
      pixel[noted] = first + static_cast<unsigned>(lane);
      ++noted;
    }
  }

  // The reference's bytes for every noted pixel of the run starting at out.
  __attribute__((noinline)) void settle(uint8_t* out, int bpp) {
    for (unsigned i = 0; i < noted; ++i) {
      const uint32_t rgb = colour[i];
      if (rgb != last_key) {
        const uint8_t in[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb >> 16)};
        transform_pixel(in, last_out, p.shift, p.settings.temperature, p.settings.exposure);
        last_key = rgb;
      }
      std::memcpy(out + static_cast<size_t>(pixel[i]) * static_cast<size_t>(bpp), last_out, 3);
    }
    noted = 0;
  }
};

// Eight pixels as lanes R | G << 8 | B << 16 (| A << 24).
template <int BPP>
inline __m256i load_pixels(const uint8_t* in) {
  if (BPP == 4) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  // Bytes 0-15 and 8-23 in the two halves, each half spread by one shuffle.
  const __m256i bytes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8)), 1);
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4,
                                          5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  return _mm256_shuffle_epi8(bytes, spread);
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

// Runs the kernel over the buffer eight pixels at a time, in two stages:
// head(in) loads a block and starts its longest chain of latency, and
// block(head, out, valid, first) finishes and stores it. The next block's
// head is issued before this block's finish, so that the two overlap; first
// counts pixels from the start of the run the fallback settles. A buffer
// that does not end on a block ends with the block of its last eight
// pixels, worked out first (the buffer may be adjusted in place) and stored
// last, over pixels it shares with the block before; fewer than eight pixels
// go through a padded copy (valid says how many lanes are real). So no load
// or store leaves the buffers.
template <int BPP, typename Head, typename Block>
inline void for_blocks(const uint8_t* src, uint8_t* dst, size_t n, Fallback* fallback, Head head,
                       Block block) {
  constexpr size_t STEP = 8 * BPP;
  if (n == 0) return;  // the buffers may be null then
  if (n < 8) {
    alignas(32) uint8_t padded[STEP] = {};
    std::memcpy(padded, src, n * BPP);
    block(head(padded), padded, static_cast<int>(n), 0u);
    if (fallback->noted) fallback->settle(padded, BPP);
    std::memcpy(dst, padded, n * BPP);
    return;
  }
  const size_t blocks = n / 8;
  const bool ragged = blocks * 8 < n;
  alignas(32) uint8_t last[STEP];
  if (ragged) {
    block(head(src + (n - 8) * BPP), last, 8, 0u);
    if (fallback->noted) fallback->settle(last, BPP);
  }
  for (size_t first = 0; first < blocks; first += BLOCKS_PER_RUN) {
    const size_t end = first + BLOCKS_PER_RUN < blocks ? first + BLOCKS_PER_RUN : blocks;
    auto current = head(src + first * STEP);
    for (size_t k = first; k + 1 < end; ++k) {
      const auto next = head(src + (k + 1) * STEP);
      block(current, dst + k * STEP, 8, static_cast<unsigned>((k - first) * 8));
      current = next;
    }
    block(current, dst + (end - 1) * STEP, 8, static_cast<unsigned>((end - 1 - first) * 8));
    if (fallback->noted) fallback->settle(dst + first * STEP, BPP);
  }
  if (ragged) std::memcpy(dst + (n - 8) * BPP, last, STEP);
}

// Lanes R | G << 8 | B << 16 of the result (alpha from the input's lanes)
// to out; the open lanes (bits of `open`) are noted for the reference.
template <int BPP>
inline void store_noting_open(uint8_t* out, __m256i pixels, __m256i ro, __m256i go, __m256i bo,
                              int open, Fallback* fallback, unsigned first) {
  __m256i result =
      _mm256_or_si256(_mm256_or_si256(ro, _mm256_slli_epi32(go, 8)), _mm256_slli_epi32(bo, 16));
  if (BPP == 4)
    result = _mm256_or_si256(
        result, _mm256_and_si256(pixels, _mm256_set1_epi32(static_cast<int>(0xff000000u))));
  store_pixels<BPP>(out, result);
  if (open) fallback->note(pixels, open, first);
}

}  // namespace avx2_pixels

#endif
