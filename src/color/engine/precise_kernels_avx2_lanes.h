// SPDX-License-Identifier: GPL-3.0-or-later
// The precise form's clamped formula on eight pixels at once, one pixel a
// 32-bit lane (empty unless the including file is built with -mavx2). Each
// lane takes the same float operations, on the same operands, in the same
// order as the one-pixel loop (precise_kernels_loops.inc), and no multiply
// is fused with an add: every lane gives the loop's bits.
#pragma once

#if defined(__AVX2__)

#include <immintrin.h>

#include "color/precise.h"

namespace precise_avx2_lanes {

struct Rgb {
  __m256 r, g, b;
};

// The settings in every lane, set up once a call.
struct Offsets {
  explicit Offsets(const PreciseSettings& p)
      : red(_mm256_set1_ps(p.red_offset)),
        blue(_mm256_set1_ps(p.blue_offset)),
        green_exposure(_mm256_set1_ps(p.green_exposure)),
        red_weight(_mm256_set1_ps(p.red_weight)),
        blue_weight(_mm256_set1_ps(p.blue_weight)) {}
  __m256 red, blue, green_exposure, red_weight, blue_weight;
};

// x < 0 ? 0 : x > 1 ? 1 : x, as the loop's clamp_unit, -0 and NaN included:
// MAXPS gives (first > second ? first : second) and MINPS
// (first < second ? first : second), so with the bound first a lane that
// compares false (-0 against 0, NaN) keeps x.
inline __m256 clamp_unit(__m256 x) {
  return _mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_setzero_ps(), x));
}

// Red and blue moved and clamped, and green solved from the luma after
// them, not yet clamped: the 16-bit kernels saturate green's words
// instead, which gives 0 and 65535 for what lies beyond as the clamp does.
inline Rgb adjust_but_green_clamp(const Offsets& k, const Rgb& in) {
  const __m256 r2 = clamp_unit(_mm256_add_ps(in.r, k.red));
  const __m256 b2 = clamp_unit(_mm256_add_ps(in.b, k.blue));
  const __m256 lost = _mm256_add_ps(_mm256_mul_ps(k.red_weight, _mm256_sub_ps(r2, in.r)),
                                    _mm256_mul_ps(k.blue_weight, _mm256_sub_ps(b2, in.b)));
  return {r2, _mm256_add_ps(in.g, _mm256_sub_ps(k.green_exposure, lost)), b2};
}

inline Rgb adjust_clamped(const Offsets& k, const Rgb& in) {
  const Rgb out = adjust_but_green_clamp(k, in);
  return {out.r, clamp_unit(out.g), out.b};
}

}  // namespace precise_avx2_lanes

#endif
