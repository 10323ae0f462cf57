// SPDX-License-Identifier: GPL-3.0-or-later
// Interleaved pixels, R'G'B' or R'G'B'A, as one vector a channel and back
// (empty unless the including file is built with -mavx2), eight at a time
// (sixteen for RGB words), a pixel a 32-bit lane. Floats move as they are;
// words are taken apart in place, a 32-bit lane holding two, and put
// together again with a shift and an or. Only the lane each pixel lands in
// matters, not which: every channel of a pixel lands in the same lane, and
// the way back undoes the way in.
#pragma once

#if defined(__AVX2__)

#include <immintrin.h>

#include <cstdint>

namespace precise_avx2_layouts {

// Four channels: v[k] holds pixels 2k and 2k + 1. A 4 x 4 transpose in each
// 128-bit half; lane order 0 2 4 6 1 3 5 7.
struct Quad {
  __m256 r, g, b, a;
};

inline Quad split_rgba(const __m256 v[4]) {
  const __m256 rg01 = _mm256_unpacklo_ps(v[0], v[1]), ba01 = _mm256_unpackhi_ps(v[0], v[1]);
  const __m256 rg23 = _mm256_unpacklo_ps(v[2], v[3]), ba23 = _mm256_unpackhi_ps(v[2], v[3]);
  return {_mm256_shuffle_ps(rg01, rg23, _MM_SHUFFLE(1, 0, 1, 0)),
          _mm256_shuffle_ps(rg01, rg23, _MM_SHUFFLE(3, 2, 3, 2)),
          _mm256_shuffle_ps(ba01, ba23, _MM_SHUFFLE(1, 0, 1, 0)),
          _mm256_shuffle_ps(ba01, ba23, _MM_SHUFFLE(3, 2, 3, 2))};
}

inline void join_rgba(const Quad& q, __m256 v[4]) {
  const __m256 rg_low = _mm256_unpacklo_ps(q.r, q.g), ba_low = _mm256_unpacklo_ps(q.b, q.a);
  const __m256 rg_high = _mm256_unpackhi_ps(q.r, q.g), ba_high = _mm256_unpackhi_ps(q.b, q.a);
  v[0] = _mm256_shuffle_ps(rg_low, ba_low, _MM_SHUFFLE(1, 0, 1, 0));
  v[1] = _mm256_shuffle_ps(rg_low, ba_low, _MM_SHUFFLE(3, 2, 3, 2));
  v[2] = _mm256_shuffle_ps(rg_high, ba_high, _MM_SHUFFLE(1, 0, 1, 0));
  v[3] = _mm256_shuffle_ps(rg_high, ba_high, _MM_SHUFFLE(3, 2, 3, 2));
}

// Three channels: 24 samples in v[0..2]. Sample 3p + c sits at position
// (3p + c) mod 8 of v[(3p + c) / 8], and those positions differ for the
// three vectors of each channel: red at 0 3 6 / 1 4 7 / 2 5, green at
// 1 4 7 / 2 5 / 0 3 6, blue at 2 5 / 0 3 6 / 1 4 7. So two blends gather a
// channel; red's lane order is 0 3 6 1 4 7 2 5, green's and blue's the same
// turned by one and by two lanes, which one permute each undoes.
struct Triple {
  __m256 r, g, b;
};

constexpr int AT_036 = 0x49, AT_147 = 0x92, AT_25 = 0x24;  // blend masks

// Channel c of v[0..2], in its own lane order.
template <int C>
__m256 gather(const __m256 v[3]) {
  constexpr int second = C == 0 ? AT_147 : C == 1 ? AT_25 : AT_036;
  constexpr int third = C == 0 ? AT_25 : C == 1 ? AT_036 : AT_147;
  return _mm256_blend_ps(_mm256_blend_ps(v[0], v[1], second), v[2], third);
}

// The three channels, each in its own lane order, back into v[0..2].
inline void scatter(__m256 c0, __m256 c1, __m256 c2, __m256 v[3]) {
  v[0] = _mm256_blend_ps(_mm256_blend_ps(c0, c1, AT_147), c2, AT_25);
  v[1] = _mm256_blend_ps(_mm256_blend_ps(c0, c1, AT_25), c2, AT_036);
  v[2] = _mm256_blend_ps(_mm256_blend_ps(c0, c1, AT_036), c2, AT_147);
}

// A channel's lanes turned N lanes on or back: turned_on<1> takes red's
// lane order to green's and green's to blue's, turned_on<2> red's to
// blue's, and turned_back the other way.
template <int N>
__m256 turned_on(__m256 v) {
  return _mm256_permutevar8x32_ps(
      v, _mm256_setr_epi32((8 - N) % 8, (9 - N) % 8, (10 - N) % 8, (11 - N) % 8, (12 - N) % 8,
                           (13 - N) % 8, (14 - N) % 8, (15 - N) % 8));
}
template <int N>
__m256 turned_back(__m256 v) {
  return turned_on<8 - N>(v);
}

inline Triple split_rgb(const __m256 v[3]) {
  return {gather<0>(v), turned_back<1>(gather<1>(v)), turned_back<2>(gather<2>(v))};
}

inline void join_rgb(const Triple& t, __m256 v[3]) {
  scatter(t.r, turned_on<1>(t.g), turned_on<2>(t.b), v);
}

// Sixteen R'G'B' pixels of words without widening them. Taken as 32-bit
// lanes, the 48 words are 24 lanes of two words: the low halves hold, three
// lanes at a time, red and blue of an even pixel and green of the odd one
// after it; the high halves green of the even pixel, red and blue of the
// odd one. Each set of halves is three channels as above, so gather and
// scatter serve, and two turns a way line up the channels of each pixel:
// even pixels in red's lane order, odd ones in blue's.
struct RgbWords {
  __m256 even_r, even_g, even_b, odd_r, odd_g, odd_b;  // 32-bit integers
};

inline RgbWords split_rgb_words(const uint16_t* words) {
  const __m256i low_half = _mm256_set1_epi32(0xffff);
  __m256 low[3], high[3];
  for (int k = 0; k < 3; ++k) {
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 16 * k));
    low[k] = _mm256_castsi256_ps(_mm256_and_si256(w, low_half));
    high[k] = _mm256_castsi256_ps(_mm256_srli_epi32(w, 16));
  }
  return {gather<0>(low),
          gather<0>(high),
          turned_back<1>(gather<1>(low)),
          turned_on<1>(gather<1>(high)),
          gather<2>(low),
          gather<2>(high)};
}

// The channels, each 0..65535 in split_rgb_words's lane orders, as words.
inline void join_rgb_words(const RgbWords& p, uint16_t* words) {
  __m256 low[3], high[3];
  scatter(p.even_r, turned_on<1>(p.even_b), p.odd_g, low);
  scatter(p.even_g, turned_back<1>(p.odd_r), p.odd_b, high);
  for (int k = 0; k < 3; ++k)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 16 * k),
                        _mm256_or_si256(_mm256_castps_si256(low[k]),
                                        _mm256_slli_epi32(_mm256_castps_si256(high[k]), 16)));
}

// Eight R'G'B'A pixels of words without widening them: in each 32-bit lane
// of the words as they lie, red or blue is the low half and green or alpha
// the high half, so a mask and a shift take them apart and one shuffle a
// channel gathers them, within 128-bit halves only (lane order
// 0 1 4 5 2 3 6 7). Alpha stays where it was, in `high`.
struct RgbaWords {
  __m256i r, g, b;
  __m256i high[2];  // the high halves of the words as loaded: green and alpha
};

inline __m256 as_floats(__m256i v) { return _mm256_castsi256_ps(v); }
inline __m256i as_integers(__m256 v) { return _mm256_castps_si256(v); }

inline RgbaWords split_rgba_words(const uint16_t* words) {
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
  const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 16));
  const __m256i low_half = _mm256_set1_epi32(0xffff);
  const __m256 low0 = as_floats(_mm256_and_si256(first, low_half));
  const __m256 low1 = as_floats(_mm256_and_si256(second, low_half));
  const __m256i high0 = _mm256_srli_epi32(first, 16), high1 = _mm256_srli_epi32(second, 16);
  return {
      as_integers(_mm256_shuffle_ps(low0, low1, _MM_SHUFFLE(2, 0, 2, 0))),
      as_integers(_mm256_shuffle_ps(as_floats(high0), as_floats(high1), _MM_SHUFFLE(2, 0, 2, 0))),
      as_integers(_mm256_shuffle_ps(low0, low1, _MM_SHUFFLE(3, 1, 3, 1))),
      {high0, high1}};
}

// Red, green and blue, each 0..65535 in the split's lane order, written back
// as words with the split's alpha.
inline void join_rgba_words(const RgbaWords& split, __m256i r, __m256i g, __m256i b,
                            uint16_t* words) {
  const __m256 red = as_floats(r), green = as_floats(g), blue = as_floats(b);
  const __m256i low[2] = {as_integers(_mm256_unpacklo_ps(red, blue)),
                          as_integers(_mm256_unpackhi_ps(red, blue))};
  const __m256i greens[2] = {as_integers(_mm256_unpacklo_ps(green, green)),
                             as_integers(_mm256_unpackhi_ps(green, green))};
  for (int k = 0; k < 2; ++k) {
    const __m256i high = _mm256_blend_epi32(greens[k], split.high[k], 0xaa);  // alpha's lanes
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 16 * k),
                        _mm256_or_si256(low[k], _mm256_slli_epi32(high, 16)));
  }
}

}  // namespace precise_avx2_layouts

#endif
