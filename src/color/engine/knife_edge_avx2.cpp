// SPDX-License-Identifier: GPL-3.0-or-later
// The knife-edge kernel on AVX2 and FMA (on x86-64 this file gets -mavx2,
// -O3 and -fno-trapping-math like the other AVX2 files, and alone -mfma; its
// fused multiply-adds are written out, and the library's -ffp-contract=off
// keeps the compiler from fusing anything else; elsewhere it holds a stub only).
//
// At a knife edge a shift constant K (Kv for red, -Ku for blue) lies within
// a hair of a whole number n: K = n + kappa with 2^-56 < |kappa| < 2^-40, or
// kappa = 0 (K = 0 at temperature 0). Write alpha = v0 - (R - y0),
// beta = v1 - (v0 + n) and gamma = y1 - (e + y0) for the model's own
// roundings (v0 = fl32(R - y0), v1 = fl32(fl64x(v0 + K)), y1 = fl32(e + y0)).
// Every float here lies on the grid 2^-27 (y0 is 0 or at least KB = 0.114)
// and below 2^9 in size, so the model's v1 + y1 is exact with a 64-bit
// significand, and it is R + n + e + alpha + beta + gamma; the error sum is
// exact in float too (below 2^-13 in size). So the channel's output is
// clamp(R + n + e - [alpha + beta + gamma < 0]).
//
// The luma. The products of bytes with the weights lie on the grid 2^-56
// and sum to below 2^8, so the model's luma Y is exact, and
// Y = (N + q 2^-56) / 1000 with N = 299 R + 587 G + 114 B and
// q = -864 R - 2432 G + 296 B (the weights' own errors: 1000 KR =
// 299 - 864 2^-56, and so on), |q 2^-56 / 1000| < 2^-45.9. N / 1000 is a float
// (N a multiple of 125) or lies at least 2^-37 from every midpoint between
// floats, so y0 = fl32(Y) is the correctly rounded float quotient N / 1000.
// rem = N - 1000 y0 is exact in float (see luma_rem), nonzero rem is at
// least 2^-24 in size, and y0 - Y = -(rem + q 2^-56) / 1000: its sign is
// -rem's, or -q's where rem is 0.
//
// alpha and gamma are the exact errors of two float operations (two-sum).
// beta: with kappa = 0, v1 is s = fl32(w), w = v0 + n, since w needs no
// 64-bit rounding. Otherwise, where w is a float (w - s = 0), v1 = w as long
// as |w| is at least 2^27 |kappa| (rounded up to a power of two), a quarter
// of a float step beyond kappa's reach; smaller w goes to the reference.
// Where w is no float, it is at least 2^-3 in size (below that the grid
// 2^-27 holds floats only), so the float midpoints lie on the grid 2^-27 and
// w, on that grid too, lies on one or at least 2^-27 from each: moving w by
// kappa or by nu = +-2^-29 on kappa's side crosses none, and v1 = fl32(w +
// nu). That is s + ((w - s) + nu) with one rounding, as (w - s) + nu (below
// 2^-15 on the grid 2^-29) is exact; and then beta = (v1 - s) - (w - s) is
// exact too.
//
// Green is G + floor(h) where h = (dR KR + dB KB + e) / KG, for the deltas dR = R - Ro and
// dB = B - Bo, lies clear of an integer (the delta table's argument in engine.cpp); where h
// is within a hair of an integer m, green is G + m - [D < 0] with D = y1 - Y' and Y' the
// exact luma of (Ro, G + m, Bo): D = (y0 - Y) + gamma + (dR KR + dB KB + e - m KG). Where
// the last two are 0, D = y0 - Y has its sign exactly; and D = 0 gives G + m, since the
// model's green is then exact. Unclamped, each delta takes one of two values, so the four
// cases are worked out with the settings (prepare_knife_edge in engine.cpp); blocks with a
// clamped channel evaluate green in double instead (kernels.inc's green_of). What stays
// open goes to the reference.
#include "color/engine/avx2_kernels.h"
#include "color/engine/avx2_pixels.h"
#include "color/engine/kernels.h"
#include "color/transform.h"

#if defined(__AVX2__)

#include <immintrin.h>

namespace {

using namespace avx2_pixels;

// A channel's constants as lanes.
struct ChannelLanes {
  bool rising;  // whole >= 0
  __m256 whole;
  __m256i offset;
  __m256 smallest;  // the least |w| certain where w is a float (0 if kappa is)
  __m256 nudge;     // nu (0 if kappa is: v1 is then fl32(w))
};

ChannelLanes channel_lanes(const KnifeEdgeChannel& c) {
  return {c.whole >= 0, _mm256_set1_ps(static_cast<float>(c.whole)), _mm256_set1_epi32(c.offset),
          _mm256_set1_ps(c.smallest), _mm256_set1_ps(c.nudge)};
}

// Green's four unclamped cases (KnifeEdgeSetup) as lanes. The setup's flags
// say how the hair cases are decided: exact_hair, every hair case has
// D = y0 - Y and m = 0 (so Y' = Y); plain_exact, blocks without roundings (all in the case with
// neither channel lower, gamma 0) need nothing but the exact sign of D =
// (y0 - Y) + residual there, if it is a hair case at all. D then lies on the
// grid 2^-56 (Y' does, y1 on a coarser one) and the model's green is exact
// but for its quotient G + m + D / KG: below 2^9 in size (or clamped
// whatever it is), it keeps D's sign through its rounding, and truncates to
// G + m - [D < 0].
struct GreenCases {
  __m256i plain_scaled_residual;
  __m256i offset[4];
  __m256 hair[4];
  __m256 residual[4];
};

GreenCases green_cases(const KnifeEdgeSetup& k) {
  GreenCases cases;
  cases.plain_scaled_residual = _mm256_set1_epi32(k.plain_scaled_residual);
  for (int lower = 0; lower < 4; ++lower) {
    cases.offset[lower] = _mm256_set1_epi32(k.green_offset[lower]);
    cases.hair[lower] = _mm256_castsi256_ps(_mm256_set1_epi32(k.green_hair[lower] ? -1 : 0));
    cases.residual[lower] = _mm256_set1_ps(k.green_residual[lower]);
  }
  return cases;
}

struct Constants {
  const KnifeEdgeSetup* knife;  // its flags say which of the paths below a block takes
  ChannelLanes red, blue;
  GreenCases green;
  __m256 exposure;
  bool zero_offsets;  // red, blue and green's plain case keep their input
};

// Built where used: a vector constant at namespace scope would run AVX code
// when the library loads, also on processors without it.
inline __m256 sign_bit() { return _mm256_set1_ps(-0.0f); }
inline __m256 all_ones() { return _mm256_castsi256_ps(_mm256_set1_epi32(-1)); }

// (a + b) - s exactly, for s = fl32(a + b) (Knuth's two-sum).
inline __m256 sum_error(__m256 a, __m256 b, __m256 s) {
  const __m256 bb = _mm256_sub_ps(s, a);
  return _mm256_add_ps(_mm256_sub_ps(a, _mm256_sub_ps(s, bb)), _mm256_sub_ps(b, bb));
}

inline __m256i select(__m256i if_clear, __m256i if_set, __m256 mask) {
  return _mm256_blendv_epi8(if_clear, if_set, _mm256_castps_si256(mask));
}

// -beta = (v0 + n) - v1 for a channel at a knife edge; lanes it cannot
// certify are cleared from *ok. See the comment at the top.
inline __m256 edge_deficit(__m256 v0, const ChannelLanes& c, __m256* ok) {
  const __m256 s = _mm256_add_ps(v0, c.whole);
  const __m256 w_minus_s = sum_error(v0, c.whole, s);
  // A w that is no float is at least 2^-3 > smallest in size: one test.
  *ok = _mm256_and_ps(*ok, _mm256_cmp_ps(_mm256_andnot_ps(sign_bit(), s), c.smallest, _CMP_GE_OQ));
  const __m256 rounded = _mm256_cmp_ps(w_minus_s, _mm256_setzero_ps(), _CMP_NEQ_OQ);
  const __m256 v1 = _mm256_add_ps(s, _mm256_add_ps(w_minus_s, _mm256_and_ps(rounded, c.nudge)));
  return _mm256_sub_ps(w_minus_s, _mm256_sub_ps(v1, s));
}

// A block's input and luma: what the next block starts while this one
// finishes (for_blocks).
struct LumaHead {
  __m256i pixels, g, rb;  // rb: R | B << 16, the pairs of 16-bit lanes
  __m256 n, y0;
};

template <int BPP>
__attribute__((always_inline)) inline LumaHead luma_head(const uint8_t* in) {
  LumaHead h;
  h.pixels = load_pixels<BPP>(in);
  h.g = _mm256_and_si256(_mm256_srli_epi32(h.pixels, 8), _mm256_set1_epi32(0xff));
  h.rb = _mm256_and_si256(h.pixels, _mm256_set1_epi32(0x00ff00ff));
  h.n = _mm256_cvtepi32_ps(
      _mm256_add_epi32(_mm256_madd_epi16(h.rb, _mm256_set1_epi32(299 | 114 << 16)),
                       _mm256_madd_epi16(h.g, _mm256_set1_epi32(587))));
  h.y0 = _mm256_div_ps(h.n, _mm256_set1_ps(1000.0f));
  return h;
}

// rem = N - 1000 y0, one fused multiply-add and exact: with y0 in [2^k,
// 2^(k+1)) and N > 0 (so -4 <= k < 8), it lies on the grid 2^(k-20) and is
// at most 500 float steps of y0, below 2^(k-14), in size.
inline __m256 luma_rem(const LumaHead& h) {
  return _mm256_fnmadd_ps(h.y0, _mm256_set1_ps(1000.0f), h.n);
}

// q (see the comment at the top), exact in 32-bit lanes: |q| < 2^20.
inline __m256i luma_q(const LumaHead& h) {
  return _mm256_add_epi32(_mm256_madd_epi16(h.rb, _mm256_set1_epi32((-864 & 0xffff) | 296 << 16)),
                          _mm256_madd_epi16(h.g, _mm256_set1_epi32(-2432 & 0xffff)));
}

// Where D = (y0 - Y) + residual < 0 exactly, for a residual of r 2^-56 (r a
// whole number, |r| <= 8192) given as scaled = 1000 r: there
// rem 2^56 + (q - 1000 r) > 0. A nonzero rem is at least 2^-24 and
// |q - 1000 r| below 2^24, so one rounding of that sum keeps its sign, and
// q - 1000 r is exact as a float.
inline __m256 luma_below(const LumaHead& h, __m256i scaled_residual) {
  const __m256 key =
      _mm256_fmadd_ps(luma_rem(h), _mm256_set1_ps(0x1p56f),
                      _mm256_cvtepi32_ps(_mm256_sub_epi32(luma_q(h), scaled_residual)));
  return _mm256_cmp_ps(key, _mm256_setzero_ps(), _CMP_GT_OQ);
}

// One of green's four cases per lane, by which channels came out one lower;
// a channel from its table never does.
template <bool RED_EDGE, bool BLUE_EDGE>
inline __m256 pick_case(const __m256* cases, __m256 red_lower, __m256 blue_lower) {
  if (!BLUE_EDGE) return _mm256_blendv_ps(cases[0], cases[1], red_lower);
  if (!RED_EDGE) return _mm256_blendv_ps(cases[0], cases[2], blue_lower);
  return _mm256_blendv_ps(_mm256_blendv_ps(cases[0], cases[1], red_lower),
                          _mm256_blendv_ps(cases[2], cases[3], red_lower), blue_lower);
}

// Green for four lanes in double, as kernels.inc's green_of; bit i of
// *decided is set where lane i is.
inline __m128i green_half(__m128 y1, __m128i ro, __m128i bo, int* decided) {
  const __m256d q = _mm256_mul_pd(
      _mm256_sub_pd(_mm256_sub_pd(_mm256_cvtps_pd(y1),
                                  _mm256_mul_pd(_mm256_cvtepi32_pd(ro), _mm256_set1_pd(KR))),
                    _mm256_mul_pd(_mm256_cvtepi32_pd(bo), _mm256_set1_pd(KB))),
      _mm256_set1_pd(INVERSE_KG));
  const __m256d below = _mm256_floor_pd(q);
  const __m256d margin = _mm256_set1_pd(GREEN_QUOTIENT_MARGIN);
  const __m256d clear =
      _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(q, below), margin, _CMP_GT_OQ),
                    _mm256_cmp_pd(_mm256_sub_pd(_mm256_add_pd(below, _mm256_set1_pd(1.0)), q),
                                  margin, _CMP_GT_OQ));
  const __m256d negative = _mm256_cmp_pd(q, _mm256_set1_pd(-2.0), _CMP_LT_OQ);
  *decided = _mm256_movemask_pd(_mm256_or_pd(clear, negative));
  return _mm256_cvttpd_epi32(q);
}

inline __m256i green_double(__m256 y1, __m256i ro, __m256i bo, int* decided) {
  int low = 0, high = 0;
  const __m128i g_low = green_half(_mm256_castps256_ps128(y1), _mm256_castsi256_si128(ro),
                                   _mm256_castsi256_si128(bo), &low);
  const __m128i g_high = green_half(_mm256_extractf128_ps(y1, 1), _mm256_extracti128_si256(ro, 1),
                                    _mm256_extracti128_si256(bo, 1), &high);
  *decided = low | high << 4;
  return clamp_bytes(_mm256_set_m128i(g_high, g_low));
}

// A channel's output lanes before clamping; *lower gets the lanes one lower.
// SHIFTLESS: K is 0 (temperature 0), so v1 = v0 and beta = 0; NO_EXPOSURE:
// gamma is 0 (adding a zero is no identity in float, so it is left out). The
// deficits are the errors' negatives: one lower where they sum above 0.
template <bool EDGE, bool SHIFTLESS, bool NO_EXPOSURE>
inline __m256i channel(__m256i input, __m256 minus_y0, __m256 gamma_deficit, const ChannelLanes& c,
                       __m256* lower, __m256* ok) {
  if (!EDGE) {
    *lower = _mm256_setzero_ps();
    return _mm256_add_epi32(input, c.offset);
  }
  const __m256 input_float = _mm256_cvtepi32_ps(input);
  const __m256 v0 = _mm256_add_ps(input_float, minus_y0);
  const __m256 alpha_deficit = sum_error(input_float, minus_y0, v0);
  const __m256 shifted =
      SHIFTLESS ? alpha_deficit : _mm256_add_ps(alpha_deficit, edge_deficit(v0, c, ok));
  const __m256 deficit = NO_EXPOSURE ? shifted : _mm256_add_ps(shifted, gamma_deficit);
  *lower = _mm256_cmp_ps(deficit, _mm256_setzero_ps(), _CMP_GT_OQ);
  return _mm256_add_epi32(_mm256_add_epi32(input, c.offset), _mm256_castps_si256(*lower));
}

// The lanes where no operation of the model rounds. With y0 in [2^k,
// 2^(k+1)) (or 0, and every byte 0), every float of a channel lies on the
// grid 2^(k-23), so a sum below L = 2^(k+1) in size is exact. So alpha is 0
// where R - y0 < L (it is above -y0 anyway), beta where then |R + n - y0| <
// L (with kappa not 0, also R + n != y0: a y0 that is no integer lies at
// least 0.001 - 2^-17 > smallest from every one, as N / 1000 does 0.001),
// and gamma where |y1| < L. The bounds are tested on integers x = R or
// R + n as x < fl32(y0 + L) and x > y0 - L (exact): rounding is monotonic
// and x a float, so the rounded sum tells as the exact one would. The output
// is then each channel's input plus its offset, and green's case is the one
// with neither channel lower.
template <bool RED_EDGE, bool BLUE_EDGE, bool SHIFTLESS, bool NO_EXPOSURE>
inline __m256 rounding_free(const Constants& c, __m256i r, __m256i b, __m256 y0, __m256 y1) {
  const __m256 limit = _mm256_castsi256_ps(
      _mm256_add_epi32(_mm256_and_si256(_mm256_castps_si256(y0), _mm256_set1_epi32(0x7f800000)),
                       _mm256_set1_epi32(1 << 23)));
  const __m256 upper = _mm256_add_ps(y0, limit);
  __m256 exact;
  if (SHIFTLESS) {
    // n = 0: R and B below the upper bound.
    const __m256i top = RED_EDGE && BLUE_EDGE ? _mm256_max_epi32(r, b) : RED_EDGE ? r : b;
    exact = _mm256_cmp_ps(_mm256_cvtepi32_ps(top), upper, _CMP_LT_OQ);
  } else {
    const __m256 lower = _mm256_sub_ps(y0, limit);
    exact = all_ones();
    const auto take = [&](__m256i input, const ChannelLanes& channel) {
      const __m256 x = _mm256_cvtepi32_ps(input);
      const __m256 shifted = _mm256_add_ps(x, channel.whole);
      // With n >= 0, R + n is the larger and above the lower bound.
      const __m256 bounded = channel.rising
                                 ? _mm256_cmp_ps(shifted, upper, _CMP_LT_OQ)
                                 : _mm256_and_ps(_mm256_cmp_ps(x, upper, _CMP_LT_OQ),
                                                 _mm256_cmp_ps(shifted, lower, _CMP_GT_OQ));
      exact = _mm256_and_ps(exact, _mm256_and_ps(bounded, _mm256_cmp_ps(shifted, y0, _CMP_NEQ_OQ)));
    };
    if (RED_EDGE) take(r, c.red);
    if (BLUE_EDGE) take(b, c.blue);
  }
  if (!NO_EXPOSURE)
    exact =
        _mm256_and_ps(exact, _mm256_cmp_ps(_mm256_andnot_ps(sign_bit(), y1), limit, _CMP_LT_OQ));
  return exact;
}

// Finishes eight pixels to out (which may be the bytes they came from);
// lanes from `valid` on are padding and are not fixed.
template <int BPP, bool RED_EDGE, bool BLUE_EDGE, bool SHIFTLESS, bool NO_EXPOSURE>
__attribute__((always_inline)) inline void block(const Constants& c, Fallback* fallback,
                                                 const LumaHead& h, uint8_t* out, int valid,
                                                 unsigned first) {
  const __m256i byte = _mm256_set1_epi32(0xff);
  const __m256i r = _mm256_and_si256(h.pixels, byte);
  const __m256i b = _mm256_and_si256(_mm256_srli_epi32(h.pixels, 16), byte);
  const __m256 y0 = h.y0;
  // With exposure 0, y1 is y0 and gamma is 0.
  const __m256 y1 = NO_EXPOSURE ? y0 : _mm256_add_ps(c.exposure, y0);
  const __m256 gamma_deficit = NO_EXPOSURE ? _mm256_setzero_ps() : sum_error(c.exposure, y0, y1);
  const __m256 minus_y0 = _mm256_xor_ps(y0, sign_bit());

  if (SHIFTLESS && NO_EXPOSURE && c.knife->plain_hair && c.knife->plain_exact && c.zero_offsets) {
    // Temperature 0 and exposure 0 (h = 0 lies on the integer m = 0): where
    // nothing rounds, every output is its input, green one lower where
    // y0 < Y (and above 0).
    if (_mm256_movemask_ps(rounding_free<RED_EDGE, BLUE_EDGE, true, true>(c, r, b, y0, y1)) ==
        0xff) {
      // Green lower by one is the lane less 2^8 (-1 << 8): no borrow, green is above 0.
      const __m256i lower = _mm256_castps_si256(
          _mm256_and_ps(luma_below(h, c.green.plain_scaled_residual),
                        _mm256_castsi256_ps(_mm256_cmpgt_epi32(h.g, _mm256_setzero_si256()))));
      store_pixels<BPP>(out, _mm256_add_epi32(h.pixels, _mm256_slli_epi32(lower, 8)));
      return;
    }
  }

  if (c.knife->plain_exact) {
    // Where nothing rounds, every channel is its input plus its offset.
    const __m256i ro_raw = _mm256_add_epi32(r, c.red.offset);
    const __m256i bo_raw = _mm256_add_epi32(b, c.blue.offset);
    if (_mm256_movemask_ps(
            rounding_free<RED_EDGE, BLUE_EDGE, SHIFTLESS, NO_EXPOSURE>(c, r, b, y0, y1)) == 0xff &&
        !any_clamped(ro_raw, bo_raw)) {
      __m256i go = _mm256_add_epi32(h.g, c.green.offset[0]);
      if (c.knife->plain_hair)
        go =
            _mm256_add_epi32(go, _mm256_castps_si256(luma_below(h, c.green.plain_scaled_residual)));
      store_noting_open<BPP>(out, h.pixels, ro_raw, clamp_bytes(go), bo_raw, 0, fallback, first);
      return;
    }
  }

  __m256 ok = all_ones();
  __m256 red_lower, blue_lower;
  const __m256i ro_raw =
      channel<RED_EDGE, SHIFTLESS, NO_EXPOSURE>(r, minus_y0, gamma_deficit, c.red, &red_lower, &ok);
  const __m256i bo_raw = channel<BLUE_EDGE, SHIFTLESS, NO_EXPOSURE>(b, minus_y0, gamma_deficit,
                                                                    c.blue, &blue_lower, &ok);
  const __m256i ro = clamp_bytes(ro_raw), bo = clamp_bytes(bo_raw);

  const GreenCases& cases = c.green;
  const __m256i offset = _mm256_castps_si256(pick_case<RED_EDGE, BLUE_EDGE>(
      reinterpret_cast<const __m256*>(cases.offset), red_lower, blue_lower));
  __m256i go;
  int certain;
  if (!c.knife->any_hair) {
    go = clamp_bytes(_mm256_add_epi32(h.g, offset));
    certain = _mm256_movemask_ps(ok);
  } else if (NO_EXPOSURE && c.knife->exact_hair) {
    const __m256 hair = pick_case<RED_EDGE, BLUE_EDGE>(cases.hair, red_lower, blue_lower);
    go = clamp_bytes(_mm256_add_epi32(
        _mm256_add_epi32(h.g, offset),
        _mm256_castps_si256(_mm256_and_ps(hair, luma_below(h, _mm256_setzero_si256())))));
    certain = _mm256_movemask_ps(ok);
  } else {
    // D is taken as d = ((-rem 0.001f + gamma) + residual) in float: it errs
    // by less than 2^-23 |y0 - Y| + 2^-45.9 (q left out) + 2^-24 (|y0 - Y| +
    // |gamma| + |residual| + |D|) (gamma is exact; the residual and two sums
    // round once each). With |y0 - Y| <= 2^-17, |gamma| <= 2^-16 and
    // |residual| < 2^-14.7, that is below 2^-36.9 in all, so a d beyond 2^-36
    // has D's sign. Only blocks with a smaller one work out a finer d, with
    // q, which errs by less than 2^-22.4 |y0 - Y| + 2^-24 (the rest); the
    // model's own roundings of green move it by less than 2^-53.
    const __m256 hair = pick_case<RED_EDGE, BLUE_EDGE>(cases.hair, red_lower, blue_lower);
    const __m256 residual = pick_case<RED_EDGE, BLUE_EDGE>(cases.residual, red_lower, blue_lower);
    const __m256 gamma = _mm256_xor_ps(gamma_deficit, sign_bit());
    const auto d_with = [&](__m256 luma_error) {
      return _mm256_add_ps(NO_EXPOSURE ? luma_error : _mm256_add_ps(luma_error, gamma), residual);
    };
    const __m256 minus_thousandth = _mm256_set1_ps(-0.001f);
    const __m256 coarse_luma_error = _mm256_mul_ps(luma_rem(h), minus_thousandth);
    __m256 d = d_with(coarse_luma_error);
    __m256 d_clear =
        _mm256_cmp_ps(_mm256_andnot_ps(sign_bit(), d), _mm256_set1_ps(0x1p-36f), _CMP_GT_OQ);
    if (_mm256_movemask_ps(_mm256_andnot_ps(d_clear, hair))) {
      const __m256 luma_error = _mm256_add_ps(
          coarse_luma_error,
          _mm256_mul_ps(_mm256_cvtepi32_ps(luma_q(h)), _mm256_set1_ps(-0x1p-56f / 1000)));
      const __m256 fine = d_with(luma_error);
      const __m256 reach = _mm256_add_ps(
          _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_andnot_ps(sign_bit(), luma_error),
                                                    _mm256_andnot_ps(sign_bit(), gamma)),
                                      _mm256_andnot_ps(sign_bit(), residual)),
                        _mm256_set1_ps(0x1p-21f)),
          _mm256_set1_ps(0x1p-50f));
      d = _mm256_blendv_ps(fine, d, d_clear);
      d_clear = _mm256_or_ps(d_clear,
                             _mm256_cmp_ps(_mm256_andnot_ps(sign_bit(), fine), reach, _CMP_GT_OQ));
    }
    const __m256 d_negative =
        _mm256_and_ps(hair, _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_LT_OQ));
    go = clamp_bytes(
        _mm256_add_epi32(_mm256_add_epi32(h.g, offset), _mm256_castps_si256(d_negative)));
    const __m256 case_ok = _mm256_or_ps(_mm256_xor_ps(hair, all_ones()), d_clear);
    certain = _mm256_movemask_ps(_mm256_and_ps(ok, case_ok));
  }

  // A clamped red or blue leaves the four cases: green in double there.
  if (any_clamped(ro_raw, bo_raw)) {
    const __m256i clamped =
        _mm256_and_si256(_mm256_or_si256(ro_raw, bo_raw), _mm256_set1_epi32(~0xff));
    const __m256 in_cases =
        _mm256_castsi256_ps(_mm256_cmpeq_epi32(clamped, _mm256_setzero_si256()));
    int decided = 0;
    go = select(green_double(y1, ro, bo, &decided), go, in_cases);
    const int in_cases_bits = _mm256_movemask_ps(in_cases);
    certain = (certain & in_cases_bits) | (_mm256_movemask_ps(ok) & decided & ~in_cases_bits);
  }

  const int open = ~certain & ((1 << valid) - 1);
  store_noting_open<BPP>(out, h.pixels, ro, go, bo, open, fallback, first);
}

template <int BPP, bool RED_EDGE, bool BLUE_EDGE, bool SHIFTLESS, bool NO_EXPOSURE>
void run(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n) {
  Constants c;
  c.knife = &p.knife;
  c.red = channel_lanes(p.knife.red);
  c.blue = channel_lanes(p.knife.blue);
  c.green = green_cases(p.knife);
  c.exposure = _mm256_set1_ps(static_cast<float>(p.settings.exposure));
  c.zero_offsets =
      p.knife.red.offset == 0 && p.knife.blue.offset == 0 && p.knife.green_offset[0] == 0;
  Fallback fallback{p};
  for_blocks<BPP>(
      src, dst, n, &fallback,
      [](const uint8_t* in) __attribute__((always_inline)) { return luma_head<BPP>(in); },
      [&](const LumaHead& h, uint8_t* out, int valid,
          unsigned first) __attribute__((always_inline)) {
        block<BPP, RED_EDGE, BLUE_EDGE, SHIFTLESS, NO_EXPOSURE>(c, &fallback, h, out, valid, first);
      });
}

template <int BPP, bool NO_EXPOSURE>
void run_for(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n) {
  if (p.settings.temperature == 0)
    run<BPP, true, true, true, NO_EXPOSURE>(p, src, dst, n);
  else if (!p.red_table && !p.blue_table)
    run<BPP, true, true, false, NO_EXPOSURE>(p, src, dst, n);
  else if (!p.red_table)
    run<BPP, true, false, false, NO_EXPOSURE>(p, src, dst, n);
  else
    run<BPP, false, true, false, NO_EXPOSURE>(p, src, dst, n);
}

template <int BPP>
void run_for(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n) {
  if (p.settings.exposure == 0)
    run_for<BPP, true>(p, src, dst, n);
  else
    run_for<BPP, false>(p, src, dst, n);
}

}  // namespace

void knife_edge_avx2(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n,
                     int bpp) {
  if (bpp == 4)
    run_for<4>(p, src, dst, n);
  else
    run_for<3>(p, src, dst, n);
}

#else

void knife_edge_avx2(const PreparedSettings&, const uint8_t*, uint8_t*, size_t, int) {}

#endif
