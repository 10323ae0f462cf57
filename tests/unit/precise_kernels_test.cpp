// SPDX-License-Identifier: GPL-3.0-or-later
// The precise form's AVX2 kernels against its baseline kernels, bit for bit.
// The baseline loops are tested against the model's formulas
// (precise_test.cpp); the AVX2 kernels are written apart from them, in
// intrinsics, so every input here must give the same bits from both: the
// corner samples and their combinations, every 16-bit word in every channel,
// samples at the settings' clamp edges, floats beyond 0..1, infinities and
// NaN, every length from 0 to 40 pixels (two and a half of the largest
// block, sixteen RGB words: what the vector loops leave over), starts off a
// vector's alignment, and in place. The settings table
// takes the temperature's and the exposure's ends, both signs, and angles on
// and between the axes.
#include "color/engine/precise_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "color/engine/engine.h"
#include "color/precise.h"

namespace {

std::vector<TemperatureVals> settings_table() {
  std::vector<TemperatureVals> table;
  for (const double temperature : {-1.0, -0.37, 0.0, 0.01, 0.55, 1.0})
    for (const int angle : {0, 30, 90, 180, 359})
      for (const int exposure : {-50, -7, 0, 50}) table.push_back({temperature, angle, exposure});
  return table;
}

std::string describe(const TemperatureVals& s) {
  return "temperature " + std::to_string(s.temperature) + ", angle " + std::to_string(s.angle) +
         ", exposure " + std::to_string(s.exposure);
}

// 16-bit pixels: the corner words in every combination; every word in every
// channel (red counts up, green and blue walk all words in other orders);
// words at either side of the settings' red and blue clamp edges; random
// words. Alpha is random.
std::vector<uint16_t> word_pixels(const PreciseSettings& p, int channels) {
  const uint16_t corners[] = {0, 1, 2, 255, 256, 32767, 32768, 65279, 65533, 65534, 65535};
  std::vector<uint16_t> rgb;
  for (const uint16_t r : corners)
    for (const uint16_t g : corners)
      for (const uint16_t b : corners) rgb.insert(rgb.end(), {r, g, b});
  for (uint32_t i = 0; i < 65536; ++i)
    rgb.insert(rgb.end(), {uint16_t(i), uint16_t(i * 40503u), uint16_t(i * 20071u + 12345u)});
  // The words whose red or blue lands nearest 0 or 1 after its offset.
  for (const float offset : {p.red_offset, p.blue_offset})
    for (const float edge : {-offset, 1.0f - offset})
      for (int d = -3; d <= 3; ++d) {
        const long word = std::lround(edge * 65535.0f) + d;
        if (word < 0 || word > 65535) continue;
        for (const uint16_t other : corners)
          rgb.insert(rgb.end(), {uint16_t(word), other, uint16_t(word)});
      }
  std::mt19937 random(3);
  for (int i = 0; i < 3 * 4096; ++i) rgb.push_back(uint16_t(random()));
  std::vector<uint16_t> pixels;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    pixels.insert(pixels.end(), rgb.begin() + long(i), rgb.begin() + long(i) + 3);
    if (channels == 4) pixels.push_back(uint16_t(random()));
  }
  return pixels;
}

// Float pixels: special values in every combination (signed zeros, a
// denormal, the floats next to 0 and 1, beyond 0..1, infinities, NaN),
// every word's value on the 0..1 scale, floats at either side of the red and
// blue clamp edges, random floats a little beyond 0..1. Alpha holds them too.
std::vector<float> float_pixels(const PreciseSettings& p, int channels) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float specials[] = {0.0f,
                            -0.0f,
                            1e-40f,
                            -1e-40f,
                            std::nextafter(0.0f, 1.0f),
                            0.5f,
                            0.999f,
                            std::nextafter(1.0f, 0.0f),
                            1.0f,
                            std::nextafter(1.0f, 2.0f),
                            -0.2f,
                            1.5f,
                            4.0f,
                            -1.0f,
                            inf,
                            -inf,
                            nan};
  std::vector<float> rgb;
  for (const float r : specials)
    for (const float g : specials)
      for (const float b : specials) rgb.insert(rgb.end(), {r, g, b});
  for (uint32_t i = 0; i < 65536; ++i)
    rgb.insert(rgb.end(), {float(i) / 65535.0f, float(uint16_t(i * 40503u)) / 65535.0f,
                           float(uint16_t(i * 20071u + 12345u)) / 65535.0f});
  for (const float offset : {p.red_offset, p.blue_offset})
    for (const float edge : {-offset, 1.0f - offset}) {
      float x = edge;
      for (int d = 0; d < 3; ++d) x = std::nextafter(x, -inf);
      for (int d = 0; d < 7; ++d, x = std::nextafter(x, inf))
        for (const float other : {0.0f, 0.5f, 1.0f}) rgb.insert(rgb.end(), {x, other, x});
    }
  std::mt19937 random(4);
  std::uniform_real_distribution<float> around_unit(-0.25f, 1.25f);
  for (int i = 0; i < 3 * 4096; ++i) rgb.push_back(around_unit(random));
  std::vector<float> pixels;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    pixels.insert(pixels.end(), rgb.begin() + long(i), rgb.begin() + long(i) + 3);
    if (channels == 4) pixels.push_back(rgb[(i * 7 + 1) % rgb.size()]);
  }
  return pixels;
}

// The layouts each kernel takes: 16-bit words are always clamped.
struct Layout {
  PreciseSamples samples;
  int channels;
  bool clamped;
};

const Layout LAYOUTS[] = {{PreciseSamples::U16, 3, true},    {PreciseSamples::U16, 4, true},
                          {PreciseSamples::Float, 3, true},  {PreciseSamples::Float, 4, true},
                          {PreciseSamples::Float, 3, false}, {PreciseSamples::Float, 4, false}};

std::string describe(const Layout& layout) {
  return std::string(layout.samples == PreciseSamples::U16 ? "u16" : "float") + " x" +
         std::to_string(layout.channels) + (layout.clamped ? " clamped" : " open");
}

// Whether two output samples are the same: the same bits, except for green
// of clamped floats where both are NaN. There one add can meet two NaNs (a
// NaN in green's input, and the new one red's and blue's changes make when
// they are opposite infinities), and which of them it returns follows the
// order of its operands, which C leaves to the compiler: clang's scalar and
// vector code of the very same loop return different ones. No integer
// source gives such a float.
bool same_sample(uint16_t a, uint16_t b, const Layout&, size_t) { return a == b; }

bool same_sample(float a, float b, const Layout& layout, size_t channel) {
  if (std::memcmp(&a, &b, sizeof a) == 0) return true;
  return layout.clamped && channel == 1 && std::isnan(a) && std::isnan(b);
}

// Where two buffers first differ (in samples), or npos.
template <typename Sample>
size_t first_difference(const std::vector<Sample>& a, const std::vector<Sample>& b,
                        const Layout& layout) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_sample(a[i], b[i], layout, i % size_t(layout.channels))) return i;
  return std::string::npos;
}

// One kernel (AVX2 or baseline) over `n` pixels of one layout.
void run_kernel(bool avx2, const PreciseSettings& p, const Layout& layout, const uint16_t* src,
                uint16_t* dst, size_t n) {
  avx2 ? precise_avx2::precise_u16(p, src, dst, n, layout.channels)
       : precise_baseline::precise_u16(p, src, dst, n, layout.channels);
}

void run_kernel(bool avx2, const PreciseSettings& p, const Layout& layout, const float* src,
                float* dst, size_t n) {
  avx2 ? precise_avx2::precise_float(p, src, dst, n, layout.channels, layout.clamped)
       : precise_baseline::precise_float(p, src, dst, n, layout.channels, layout.clamped);
}

// Both kernels over the whole of `in`, into a separate buffer and in place.
template <typename Sample>
void expect_same_bits(const PreciseSettings& p, const Layout& layout,
                      const std::vector<Sample>& in) {
  const size_t n = in.size() / size_t(layout.channels);
  std::vector<Sample> baseline(in.size()), avx2(in.size());
  run_kernel(false, p, layout, in.data(), baseline.data(), n);
  run_kernel(true, p, layout, in.data(), avx2.data(), n);
  const size_t at = first_difference(baseline, avx2, layout);
  ASSERT_EQ(at, std::string::npos)
      << "pixel " << at / size_t(layout.channels) << " channel " << at % size_t(layout.channels);
  std::vector<Sample> in_place = in;
  run_kernel(true, p, layout, in_place.data(), in_place.data(), n);
  ASSERT_EQ(first_difference(baseline, in_place, layout), std::string::npos) << "in place";
}

TEST(PreciseKernels, Avx2GivesTheBaselineBitsOverTheInputTable) {
  if (!engine_path_available(EnginePath::Avx2)) GTEST_SKIP() << "no AVX2 here";
  for (const TemperatureVals& s : settings_table()) {
    const PreciseSettings p = prepare_precise(s);
    for (const Layout& layout : LAYOUTS) {
      SCOPED_TRACE(describe(s) + ", " + describe(layout));
      if (layout.samples == PreciseSamples::U16)
        expect_same_bits(p, layout, word_pixels(p, layout.channels));
      else
        expect_same_bits(p, layout, float_pixels(p, layout.channels));
    }
  }
}

// The table does reach both clamps of every channel, at some setting: an
// output of 0 or 65535 from a word that was not.
TEST(PreciseKernels, TheInputTableReachesEveryClamp) {
  bool low[3] = {}, high[3] = {};
  for (const TemperatureVals& s : settings_table()) {
    const PreciseSettings p = prepare_precise(s);
    const std::vector<uint16_t> in = word_pixels(p, 3);
    std::vector<uint16_t> out(in.size());
    precise_baseline::precise_u16(p, in.data(), out.data(), in.size() / 3, 3);
    for (size_t i = 0; i < in.size(); ++i) {
      low[i % 3] |= out[i] == 0 && in[i] != 0;
      high[i % 3] |= out[i] == 65535 && in[i] != 65535;
    }
  }
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(low[c]) << "channel " << c << " never clamped at 0";
    EXPECT_TRUE(high[c]) << "channel " << c << " never clamped at 65535";
  }
}

// Every length from none to two and a half of the largest block, from starts
// off the vector's alignment (the buffers begin `start` pixels before the
// first one adjusted; the input ends with the last, so that a sanitizer
// build sees any read beyond it): the same bits, and nothing written before
// the start or past the end.
template <typename Sample>
void expect_same_bits_by_length(const PreciseSettings& p, const Layout& layout,
                                const std::vector<Sample>& source) {
  const size_t channels = size_t(layout.channels);
  const Sample untouched = Sample(7);
  for (size_t start = 0; start < 4; ++start)
    for (size_t n = 0; n <= 40; ++n) {
      SCOPED_TRACE("start " + std::to_string(start) + ", length " + std::to_string(n));
      const size_t first = start * channels, end = (start + n) * channels;
      const std::vector<Sample> in(source.begin(), source.begin() + long(end));
      std::vector<Sample> baseline(end + 2 * channels, untouched), avx2 = baseline;
      run_kernel(false, p, layout, in.data() + first, baseline.data() + first, n);
      run_kernel(true, p, layout, in.data() + first, avx2.data() + first, n);
      ASSERT_EQ(first_difference(baseline, avx2, layout), std::string::npos);
      for (size_t i = 0; i < avx2.size(); ++i) {
        const bool outside = i < first || i >= end;
        ASSERT_TRUE(!outside || avx2[i] == untouched) << "written outside at " << i;
      }
    }
}

TEST(PreciseKernels, Avx2GivesTheBaselineBitsAtEveryLength) {
  if (!engine_path_available(EnginePath::Avx2)) GTEST_SKIP() << "no AVX2 here";
  for (const TemperatureVals& s : {TemperatureVals{1, 30, 50}, TemperatureVals{-1, 180, -50},
                                   TemperatureVals{0.55, 359, -7}}) {
    const PreciseSettings p = prepare_precise(s);
    for (const Layout& layout : LAYOUTS) {
      SCOPED_TRACE(describe(s) + ", " + describe(layout));
      // From the random part of the table, where neighbours differ.
      if (layout.samples == PreciseSamples::U16) {
        const std::vector<uint16_t> all = word_pixels(p, layout.channels);
        expect_same_bits_by_length(
            p, layout, std::vector<uint16_t>(all.end() - 64 * layout.channels, all.end()));
      } else {
        const std::vector<float> all = float_pixels(p, layout.channels);
        expect_same_bits_by_length(p, layout,
                                   std::vector<float>(all.end() - 64 * layout.channels, all.end()));
      }
    }
  }
}

}  // namespace
