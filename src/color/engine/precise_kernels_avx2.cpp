// SPDX-License-Identifier: GPL-3.0-or-later
// The precise form's kernels for AVX2 (on x86-64 this file gets -mavx2 with
// -O3, never -mfma: a fused multiply-add would give other bits than the
// baseline build); chosen when the processor reports AVX2 (or a test forces
// the path). Elsewhere it is a second copy of the baseline loops.
//
// The clamped kernels (16-bit words, and floats from integer sources) and
// open RGBA floats take eight pixels a step (RGB words sixteen) with the
// formula written out in intrinsics: the loops left to the compiler gather
// the interleaved channels a sample at a time, which cost the 16-bit kernel
// three times the exact 8-bit one. The pixels left over at the end go
// through the loops, as do open RGB floats, which the compiler vectorizes
// well enough to be held up by memory alone.
#define QUORVANT_PRECISE_NAMESPACE precise_avx2

#if defined(__AVX2__)

#include <immintrin.h>

#include "color/engine/precise_kernels.h"
#include "color/engine/precise_kernels_avx2_lanes.h"
#include "color/engine/precise_kernels_avx2_layouts.h"
#include "color/engine/precise_kernels_loops.inc"

namespace precise_avx2 {

namespace {

using precise_avx2_lanes::Rgb;

constexpr size_t BLOCK = 8;  // pixels, one a lane

// A block's channels (v[] as split_rgba or split_rgb take them) replaced by
// what `adjust` makes of red, green and blue; alpha goes through as it was.
template <int CHANNELS, typename Adjust>
void adjust_block(__m256* v, const Adjust& adjust) {
  namespace layouts = precise_avx2_layouts;
  if constexpr (CHANNELS == 4) {
    const layouts::Quad in = layouts::split_rgba(v);
    const Rgb out = adjust(Rgb{in.r, in.g, in.b});
    layouts::join_rgba({out.r, out.g, out.b, in.a}, v);
  } else {
    const layouts::Triple in = layouts::split_rgb(v);
    const Rgb out = adjust(Rgb{in.r, in.g, in.b});
    layouts::join_rgb({out.r, out.g, out.b}, v);
  }
}

// The whole blocks of n pixels; returns how many pixels they hold.
template <int CHANNELS>
size_t clamped_blocks(const PreciseSettings& p, const float* src, float* dst, size_t n) {
  const precise_avx2_lanes::Offsets k(p);
  const size_t whole = n - n % BLOCK;
  for (size_t i = 0; i < whole; i += BLOCK) {
    const float* in = src + i * CHANNELS;
    float* out = dst + i * CHANNELS;
    __m256 v[CHANNELS];
    for (int j = 0; j < CHANNELS; ++j) v[j] = _mm256_loadu_ps(in + 8 * j);
    adjust_block<CHANNELS>(v, [&k](const Rgb& x) { return adjust_clamped(k, x); });
    for (int j = 0; j < CHANNELS; ++j) _mm256_storeu_ps(out + 8 * j, v[j]);
  }
  return whole;
}

// Words to the 0..1 scale and back as the loop takes them: times the float
// nearest 1 / 65535; times 65535, plus a half, truncated (not the nearest
// even a conversion would round to).
inline __m256 unit_of_words(__m256 words) {
  return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_castps_si256(words)), _mm256_set1_ps(U16_STEP));
}

inline __m256 words_of_unit(__m256 x) {
  const __m256 scaled =
      _mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(U16_MAX)), _mm256_set1_ps(0.5f));
  return _mm256_castsi256_ps(_mm256_cvttps_epi32(scaled));
}

// Green unclamped, as words: below 0 it truncates to 0 or less, above 1 to
// 65535 or more, and saturating the integers gives what the loop's clamp
// does, in two integer operations as the clamp takes two float ones.
inline __m256 green_words(__m256 green) {
  const __m256i words = _mm256_castps_si256(words_of_unit(green));
  return _mm256_castsi256_ps(
      _mm256_min_epi32(_mm256_max_epi32(words, _mm256_setzero_si256()), _mm256_set1_epi32(65535)));
}

// Red, green and blue words through the formula.
inline Rgb adjust_words(const precise_avx2_lanes::Offsets& k, __m256 r, __m256 g, __m256 b) {
  const Rgb x = adjust_but_green_clamp(k, {unit_of_words(r), unit_of_words(g), unit_of_words(b)});
  return {words_of_unit(x.r), green_words(x.g), words_of_unit(x.b)};
}

// RGB words, sixteen pixels a step.
size_t rgb_word_blocks(const PreciseSettings& p, const uint16_t* src, uint16_t* dst, size_t n) {
  namespace layouts = precise_avx2_layouts;
  const precise_avx2_lanes::Offsets k(p);
  const size_t whole = n - n % (2 * BLOCK);
  for (size_t i = 0; i < whole; i += 2 * BLOCK) {
    const layouts::RgbWords in = layouts::split_rgb_words(src + i * 3);
    const Rgb even = adjust_words(k, in.even_r, in.even_g, in.even_b);
    const Rgb odd = adjust_words(k, in.odd_r, in.odd_g, in.odd_b);
    layouts::join_rgb_words({even.r, even.g, even.b, odd.r, odd.g, odd.b}, dst + i * 3);
  }
  return whole;
}

// RGBA words, eight pixels a step.
size_t rgba_word_blocks(const PreciseSettings& p, const uint16_t* src, uint16_t* dst, size_t n) {
  namespace layouts = precise_avx2_layouts;
  const precise_avx2_lanes::Offsets k(p);
  const size_t whole = n - n % BLOCK;
  for (size_t i = 0; i < whole; i += BLOCK) {
    const layouts::RgbaWords in = layouts::split_rgba_words(src + i * 4);
    const Rgb out = adjust_words(k, layouts::as_floats(in.r), layouts::as_floats(in.g),
                                 layouts::as_floats(in.b));
    layouts::join_rgba_words(in, layouts::as_integers(out.r), layouts::as_integers(out.g),
                             layouts::as_integers(out.b), dst + i * 4);
  }
  return whole;
}

// Open RGBA floats: each channel moves by its constant, so a vector of two
// pixels takes one add and a blend that keeps alpha's bits as they were
// (the loop the compiler makes of this takes twice as long).
size_t open_rgba_blocks(const PreciseSettings& p, const float* src, float* dst, size_t n) {
  const __m256 offsets = _mm256_setr_ps(p.red_offset, p.green_offset, p.blue_offset, 0.0f,
                                        p.red_offset, p.green_offset, p.blue_offset, 0.0f);
  constexpr int ALPHA = 0x88;
  const size_t whole = n - n % BLOCK;
  for (size_t i = 0; i < whole * 4; i += 8) {
    const __m256 in = _mm256_loadu_ps(src + i);
    _mm256_storeu_ps(dst + i, _mm256_blend_ps(_mm256_add_ps(in, offsets), in, ALPHA));
  }
  return whole;
}

void open_floats(const PreciseSettings& p, const float* src, float* dst, size_t n, int channels) {
  if (channels == 3) return open_pixels<3>(p, src, dst, n);
  const size_t done = open_rgba_blocks(p, src, dst, n);
  open_pixels<4>(p, src + done * 4, dst + done * 4, n - done);
}

template <int CHANNELS>
void clamped_floats(const PreciseSettings& p, const float* src, float* dst, size_t n) {
  const size_t done = clamped_blocks<CHANNELS>(p, src, dst, n);
  clamped_pixels<CHANNELS>(p, src + done * CHANNELS, dst + done * CHANNELS, n - done);
}

template <int CHANNELS>
void words(const PreciseSettings& p, const uint16_t* src, uint16_t* dst, size_t n) {
  const size_t done =
      CHANNELS == 4 ? rgba_word_blocks(p, src, dst, n) : rgb_word_blocks(p, src, dst, n);
  u16_pixels<CHANNELS>(p, src + done * CHANNELS, dst + done * CHANNELS, n - done);
}

}  // namespace

void precise_float(const PreciseSettings& p, const float* src, float* dst, size_t n, int channels,
                   bool clamped) {
  if (clamped)
    channels == 4 ? clamped_floats<4>(p, src, dst, n) : clamped_floats<3>(p, src, dst, n);
  else
    open_floats(p, src, dst, n, channels);
}

void precise_u16(const PreciseSettings& p, const uint16_t* src, uint16_t* dst, size_t n,
                 int channels) {
  channels == 4 ? words<4>(p, src, dst, n) : words<3>(p, src, dst, n);
}

}  // namespace precise_avx2

#else

#include "color/engine/precise_kernels.inc"

#endif
