// SPDX-License-Identifier: GPL-3.0-or-later
// The tables kernel on AVX2 (on x86-64 this file gets -mavx2 with -O3 and
// -fno-trapping-math, never -mfma; elsewhere it holds stubs only): eight
// pixels at a time. In tables mode red and blue follow from their own
// input by a constant offset (red_offset, blue_offset), so they are computed
// in the lanes; green's offset by (red, blue) is gathered from
// the green table. Pairs the table could not decide go to the reference.
#include "color/engine/avx2_kernels.h"

#if defined(__AVX2__)

#include "color/engine/avx2_pixels.h"

namespace {

using namespace avx2_pixels;

template <int BPP>
void run(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n) {
  const __m256i red_offset = _mm256_set1_epi32(p.red_offset);
  const __m256i blue_offset = _mm256_set1_epi32(p.blue_offset);
  // Four bytes from each entry's own address: the entry in the low half (the
  // last entry's high half is the record's next field, never used).
  const int* green = reinterpret_cast<const int*>(p.green);
  const __m256i undecided = _mm256_set1_epi32(GREEN_UNDECIDED);
  // Green's offset depends on the deltas R - Ro and B - Bo alone, so every
  // pair where neither red nor blue clamps has the same one: that of the
  // pair whose outputs are the lowest unclamped.
  const int plain = p.green[(p.red_offset < 0 ? -p.red_offset : 0) << 8 |
                            (p.blue_offset < 0 ? -p.blue_offset : 0)];
  const bool plain_decided = plain != GREEN_UNDECIDED;
  const __m256i plain_offset = _mm256_set1_epi32(plain);
  Fallback fallback{p};
  for_blocks<BPP>(
      src, dst, n, &fallback,
      [](const uint8_t* in) __attribute__((always_inline)) { return load_pixels<BPP>(in); },
      [&](__m256i pixels, uint8_t * out, int valid, unsigned first) __attribute__((always_inline)) {
        const __m256i byte = _mm256_set1_epi32(0xff);
        const __m256i r = _mm256_and_si256(pixels, byte);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte);
        const __m256i b = _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte);
        const __m256i ro_raw = _mm256_add_epi32(r, red_offset);
        const __m256i bo_raw = _mm256_add_epi32(b, blue_offset);
        if (plain_decided && !any_clamped(ro_raw, bo_raw)) {
          store_noting_open<BPP>(out, pixels, ro_raw,
                                 clamp_bytes(_mm256_add_epi32(g, plain_offset)), bo_raw, 0,
                                 &fallback, first);
          return;
        }
        const __m256i offset = _mm256_srai_epi32(
            _mm256_slli_epi32(
                _mm256_i32gather_epi32(green, _mm256_or_si256(_mm256_slli_epi32(r, 8), b), 2), 16),
            16);
        const int open =
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(offset, undecided))) &
            ((1 << valid) - 1);
        store_noting_open<BPP>(out, pixels, clamp_bytes(ro_raw),
                               clamp_bytes(_mm256_add_epi32(g, offset)), clamp_bytes(bo_raw), open,
                               &fallback, first);
      });
}

}  // namespace

bool avx2_kernels_built() { return true; }

void tables_avx2(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp) {
  if (bpp == 4)
    run<4>(p, src, dst, n);
  else
    run<3>(p, src, dst, n);
}

#else

bool avx2_kernels_built() { return false; }

void tables_avx2(const PreparedSettings&, const uint8_t*, uint8_t*, size_t, int) {}

#endif
