// The knife-edge kernel on AVX2 (this file alone gets -mavx2, never -mfma).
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
// alpha and gamma are the exact errors of two float operations (two-sum).
// So is beta where v1 is the float sum s = fl32(w), w = v0 + n:
// - with kappa = 0, v1 is s: w needs no 64-bit rounding;
// - where w is not a float and not a tie, it lies at least 2^-28 from every
//   float rounding boundary (w and the boundaries lie on the grid 2^-27,
//   or 2^-28 below 2^-3, where w is a float), far beyond kappa's reach;
// - where w is a float, its neighbours' boundaries lie a quarter of its
//   float step away or more: beyond kappa's reach where |w| is at least
//   2^27 |kappa| (rounded up to a power of two); smaller w (and w = 0) is
//   left to the reference;
// - where w is a tie, kappa moves w + kappa off it (half a 64-bit step of w
//   is at most 2^-56 below |kappa|) and v1 is the neighbour on kappa's side;
//   a tie below a power of two, on its side toward zero, is left to the
//   reference (rare), so that a tie is always half a float step from s.
//
// The luma comes from exact float sums of split weights (see luma_parts). Green is G + floor(h)
// where h = (dR KR + dB KB + e) / KG, for the deltas dR = R - Ro and dB = B - Bo, lies clear of an
// integer (the delta table's argument in engine.cpp); where h is within a hair of an integer m,
// green is G + m - [D < 0] with D = y1 - Y' and Y' the exact luma of (Ro, G + m, Bo): D = (y0 - Y)
// + gamma + (dR KR + dB KB + e - m KG). Unclamped, each delta takes one of two values, so the four
// cases are worked out with the settings (prepare_knife_edge in engine.cpp); blocks with a clamped
// channel evaluate green in double instead (kernels.inc's green_of). What stays open goes to
// the reference.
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
  __m256 whole;
  __m256i offset;
  bool moved;  // kappa is not 0
  bool kappa_positive;
  __m256 smallest;  // the least |w| certain where w is a float
};

ChannelLanes channel_lanes(const KnifeEdgeChannel& c) {
  ChannelLanes lanes;
  lanes.whole = _mm256_set1_ps(static_cast<float>(c.whole));
  lanes.offset = _mm256_set1_epi32(c.offset);
  lanes.moved = c.kappa != 0;
  lanes.kappa_positive = c.kappa > 0;
  lanes.smallest = _mm256_set1_ps(c.smallest);
  return lanes;
}

// Green's four unclamped cases (KnifeEdgeSetup) as lanes.
struct GreenCases {
  bool any_hair;
  __m256i offset[4];
  __m256 hair[4];
  __m256 residual[4];
};

GreenCases green_cases(const KnifeEdgeSetup& k) {
  GreenCases cases;
  cases.any_hair = k.any_hair;
  for (int lower = 0; lower < 4; ++lower) {
    cases.offset[lower] = _mm256_set1_epi32(k.green_offset[lower]);
    cases.hair[lower] = _mm256_castsi256_ps(_mm256_set1_epi32(k.green_hair[lower] ? -1 : 0));
    cases.residual[lower] = _mm256_set1_ps(k.green_residual[lower]);
  }
  return cases;
}

struct Constants {
  ChannelLanes red, blue;
  GreenCases green;
  __m256 exposure;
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

// beta = v1 - (d0 + n) for a channel at a knife edge; lanes it cannot
// certify are cleared from *ok. See the comment at the top.
inline __m256 edge_error(__m256 d0, const ChannelLanes& c, __m256* ok) {
  const __m256 s = _mm256_add_ps(d0, c.whole);
  const __m256 e_s = sum_error(d0, c.whole, s);  // w - s
  const __m256 minus_e_s = _mm256_xor_ps(e_s, sign_bit());
  if (!c.moved) return minus_e_s;
  const __m256 zero = _mm256_setzero_ps();
  const __m256 rounded = _mm256_cmp_ps(e_s, zero, _CMP_NEQ_OQ);
  const __m256 large = _mm256_cmp_ps(_mm256_andnot_ps(sign_bit(), s), c.smallest, _CMP_GE_OQ);
  *ok = _mm256_and_ps(*ok, _mm256_or_ps(rounded, large));
  // A tie: |w - s| is half of s's float step. Below a power of two the
  // spacing halves on the side toward zero; such lanes (rare: w is rounded
  // and s a power of two) are left to the reference.
  const __m256i bits = _mm256_castps_si256(s);
  const __m256i exponent = _mm256_and_si256(bits, _mm256_set1_epi32(0x7f800000));
  const __m256i error_bits = _mm256_castps_si256(_mm256_andnot_ps(sign_bit(), e_s));
  const __m256 half = _mm256_castsi256_ps(
      _mm256_cmpeq_epi32(error_bits, _mm256_sub_epi32(exponent, _mm256_set1_epi32(24 << 23))));
  const __m256 power = _mm256_castsi256_ps(_mm256_cmpeq_epi32(
      _mm256_and_si256(bits, _mm256_set1_epi32(0x7fffff)), _mm256_setzero_si256()));
  *ok = _mm256_andnot_ps(_mm256_and_ps(power, rounded), *ok);
  const __m256 tie = _mm256_and_ps(half, rounded);
  // The neighbour on kappa's side is s + 2 (w - s) when w - s has kappa's sign.
  const __m256 error_positive = _mm256_cmp_ps(e_s, zero, _CMP_GT_OQ);
  const __m256 kappa_side =
      c.kappa_positive ? error_positive : _mm256_andnot_ps(error_positive, all_ones());
  return _mm256_blendv_ps(minus_e_s, e_s, _mm256_and_ps(tie, kappa_side));
}

// The luma's float for eight lanes. Each weight is split into four floats
// on the grids 2^-15, 2^-29, 2^-43 and 2^-56 (the weight rounded to the
// first, then what is left rounded to the next, and so on), so that every
// product of a byte with a part, and every sum of three such products, is
// exact in float (at most 23 bits): the luma Y is exactly
// high + mid + fine + low. Their sum in float errs by less than
// 2^-22 |mid + fine + low|; lanes where y +- that bound round to different
// floats are cleared from *certain, and in the others y0 = fl32(Y).
//
// Their error() is y0 - Y within 2^-22.9 of its size, with its sign: y0 -
// high and then taking mid are exact (Sterbenz, then the grid 2^-29 below
// 2^-16); taking fine rounds only where the result is at least 2^-19 (below
// that, on the grid 2^-43, it is exact), and low is below 2^-34.4.
struct LumaSplit {
  float high, mid, fine, low;
};

constexpr double round_to_grid(double x, double grid) {
  return static_cast<double>(static_cast<long long>(x / grid + (x < 0 ? -0.5 : 0.5))) * grid;
}

constexpr LumaSplit split_weight(double k) {
  const double high = round_to_grid(k, 0x1p-15);
  const double mid = round_to_grid(k - high, 0x1p-29);
  const double fine = round_to_grid(k - high - mid, 0x1p-43);
  return {static_cast<float>(high), static_cast<float>(mid), static_cast<float>(fine),
          static_cast<float>(k - high - mid - fine)};
}

constexpr bool split_is_exact(double k, LumaSplit split) {
  return static_cast<double>(split.high) + static_cast<double>(split.mid) +
             static_cast<double>(split.fine) + static_cast<double>(split.low) ==
         k;
}

constexpr LumaSplit RED_WEIGHT = split_weight(KR), GREEN_WEIGHT = split_weight(KG),
                    BLUE_WEIGHT = split_weight(KB);
static_assert(split_is_exact(KR, RED_WEIGHT) && split_is_exact(KG, GREEN_WEIGHT) &&
                  split_is_exact(KB, BLUE_WEIGHT),
              "each weight is exactly the sum of its four parts");

inline __m256 weighted_sum(__m256 r, __m256 g, __m256 b, float kr, float kg, float kb) {
  return _mm256_add_ps(
      _mm256_add_ps(_mm256_mul_ps(r, _mm256_set1_ps(kr)), _mm256_mul_ps(g, _mm256_set1_ps(kg))),
      _mm256_mul_ps(b, _mm256_set1_ps(kb)));
}

struct LumaParts {
  __m256 high, mid, fine, low;

  // y0, and in *certain the lanes where it is fl32(Y).
  __m256 sum(__m256* certain) const {
    const __m256 rest = _mm256_add_ps(mid, _mm256_add_ps(fine, low));
    const __m256 tolerance =
        _mm256_mul_ps(_mm256_andnot_ps(sign_bit(), rest), _mm256_set1_ps(0x1p-22f));
    *certain = _mm256_cmp_ps(_mm256_add_ps(high, _mm256_sub_ps(rest, tolerance)),
                             _mm256_add_ps(high, _mm256_add_ps(rest, tolerance)), _CMP_EQ_OQ);
    return _mm256_add_ps(high, rest);
  }

  // y0 - Y, with its sign and within 2^-22.9 of its size.
  __m256 error(__m256 y0) const {
    return _mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_sub_ps(y0, high), mid), fine), low);
  }
};

inline LumaParts luma_parts(__m256 r, __m256 g, __m256 b) {
  const LumaSplit &kr = RED_WEIGHT, &kg = GREEN_WEIGHT, &kb = BLUE_WEIGHT;
  return {weighted_sum(r, g, b, kr.high, kg.high, kb.high),
          weighted_sum(r, g, b, kr.mid, kg.mid, kb.mid),
          weighted_sum(r, g, b, kr.fine, kg.fine, kb.fine),
          weighted_sum(r, g, b, kr.low, kg.low, kb.low)};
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
// gamma is 0 (adding a zero is no identity in float, so it is left out).
template <bool EDGE, bool SHIFTLESS, bool NO_EXPOSURE>
inline __m256i channel(__m256i input, __m256 input_float, __m256 minus_y0, __m256 gamma,
                       const ChannelLanes& c, __m256* lower, __m256* ok) {
  if (!EDGE) {
    *lower = _mm256_setzero_ps();
    return _mm256_add_epi32(input, c.offset);
  }
  const __m256 d0 = _mm256_add_ps(input_float, minus_y0);
  const __m256 alpha = _mm256_xor_ps(sum_error(input_float, minus_y0, d0), sign_bit());
  const __m256 shifted = SHIFTLESS ? alpha : _mm256_add_ps(alpha, edge_error(d0, c, ok));
  const __m256 errors = NO_EXPOSURE ? shifted : _mm256_add_ps(shifted, gamma);
  *lower = _mm256_cmp_ps(errors, _mm256_setzero_ps(), _CMP_LT_OQ);
  return _mm256_add_epi32(_mm256_add_epi32(input, c.offset), _mm256_castps_si256(*lower));
}

// Eight pixels from in to out (which may be the same bytes); lanes from
// `valid` on are padding and are not fixed.
template <int BPP, bool RED_EDGE, bool BLUE_EDGE, bool SHIFTLESS, bool NO_EXPOSURE>
__attribute__((always_inline)) inline void block(const Constants& c, Fallback* fallback,
                                                 const uint8_t* in, uint8_t* out, int valid) {
  const __m256i pixels = load_pixels<BPP>(in);
  const __m256i byte = _mm256_set1_epi32(0xff);
  const __m256i r = _mm256_and_si256(pixels, byte);
  const __m256i g = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte);
  const __m256i b = _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte);
  const __m256 red = _mm256_cvtepi32_ps(r);
  const __m256 blue = _mm256_cvtepi32_ps(b);
  __m256 ok;
  const LumaParts luma = luma_parts(red, _mm256_cvtepi32_ps(g), blue);
  const __m256 y0 = luma.sum(&ok);
  // With exposure 0, y1 is y0 and gamma is 0.
  const __m256 y1 = NO_EXPOSURE ? y0 : _mm256_add_ps(c.exposure, y0);
  const __m256 gamma =
      NO_EXPOSURE ? _mm256_setzero_ps() : _mm256_xor_ps(sum_error(c.exposure, y0, y1), sign_bit());
  const __m256 minus_y0 = _mm256_xor_ps(y0, sign_bit());

  __m256 red_lower, blue_lower;
  const __m256i ro_raw =
      channel<RED_EDGE, SHIFTLESS, NO_EXPOSURE>(r, red, minus_y0, gamma, c.red, &red_lower, &ok);
  const __m256i bo_raw = channel<BLUE_EDGE, SHIFTLESS, NO_EXPOSURE>(b, blue, minus_y0, gamma,
                                                                    c.blue, &blue_lower, &ok);
  const __m256i ro = clamp_bytes(ro_raw), bo = clamp_bytes(bo_raw);

  // Green by its case. D errs by less than 2^-22 |y0 - Y| + 2^-24 (|gamma| +
  // |residual| + |D|) (see luma_parts; gamma is exact, the residual and two
  // sums round once each); and the model's own roundings of green move it by
  // less than 2^-53. A D larger than both has its sign.
  const GreenCases& cases = c.green;
  const __m256i offset = _mm256_castps_si256(pick_case<RED_EDGE, BLUE_EDGE>(
      reinterpret_cast<const __m256*>(cases.offset), red_lower, blue_lower));
  __m256i go;
  int certain;
  if (!cases.any_hair) {
    go = clamp_bytes(_mm256_add_epi32(g, offset));
    certain = _mm256_movemask_ps(ok);
  } else {
    const __m256 hair = pick_case<RED_EDGE, BLUE_EDGE>(cases.hair, red_lower, blue_lower);
    const __m256 residual = pick_case<RED_EDGE, BLUE_EDGE>(cases.residual, red_lower, blue_lower);
    const __m256 luma_error = luma.error(y0);
    const __m256 d =
        _mm256_add_ps(NO_EXPOSURE ? luma_error : _mm256_add_ps(luma_error, gamma), residual);
    // Every term's share is below 2^-37 in all, so a D beyond 2^-36 is clear;
    // only blocks with a smaller one work out the finer bound.
    const __m256 d_size = _mm256_andnot_ps(sign_bit(), d);
    __m256 d_clear = _mm256_cmp_ps(d_size, _mm256_set1_ps(0x1p-36f), _CMP_GT_OQ);
    if (_mm256_movemask_ps(_mm256_andnot_ps(d_clear, hair))) {
      const __m256 d_reach = _mm256_add_ps(
          _mm256_mul_ps(_mm256_add_ps(_mm256_add_ps(_mm256_andnot_ps(sign_bit(), luma_error),
                                                    _mm256_andnot_ps(sign_bit(), gamma)),
                                      _mm256_andnot_ps(sign_bit(), residual)),
                        _mm256_set1_ps(0x1p-21f)),
          _mm256_set1_ps(0x1p-50f));
      d_clear = _mm256_cmp_ps(d_size, d_reach, _CMP_GT_OQ);
    }
    const __m256 d_negative =
        _mm256_and_ps(hair, _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_LT_OQ));
    go =
        clamp_bytes(_mm256_add_epi32(_mm256_add_epi32(g, offset), _mm256_castps_si256(d_negative)));
    const __m256 case_ok = _mm256_or_ps(_mm256_xor_ps(hair, all_ones()), d_clear);
    certain = _mm256_movemask_ps(_mm256_and_ps(ok, case_ok));
  }

  // A clamped red or blue leaves the four cases: green in double there.
  const __m256i clamped =
      _mm256_and_si256(_mm256_or_si256(ro_raw, bo_raw), _mm256_set1_epi32(~0xff));
  if (!_mm256_testz_si256(clamped, clamped)) {
    const __m256 in_cases =
        _mm256_castsi256_ps(_mm256_cmpeq_epi32(clamped, _mm256_setzero_si256()));
    int decided = 0;
    go = select(green_double(y1, ro, bo, &decided), go, in_cases);
    const int in_cases_bits = _mm256_movemask_ps(in_cases);
    certain = (certain & in_cases_bits) | (_mm256_movemask_ps(ok) & decided & ~in_cases_bits);
  }

  const int open = ~certain & ((1 << valid) - 1);
  store_with_fallback<BPP>(out, pixels, ro, go, bo, open, fallback);
}

template <int BPP, bool RED_EDGE, bool BLUE_EDGE, bool SHIFTLESS, bool NO_EXPOSURE>
void run(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n) {
  Constants c;
  c.red = channel_lanes(p.knife.red);
  c.blue = channel_lanes(p.knife.blue);
  c.green = green_cases(p.knife);
  c.exposure = _mm256_set1_ps(static_cast<float>(p.settings.exposure));
  Fallback fallback{p};
  for_blocks<BPP>(src, dst, n, [&](const uint8_t* in, uint8_t* out, int valid) {
    block<BPP, RED_EDGE, BLUE_EDGE, SHIFTLESS, NO_EXPOSURE>(c, &fallback, in, out, valid);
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
