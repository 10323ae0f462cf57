// SPDX-License-Identifier: GPL-3.0-or-later
// The fast engine and the software arithmetic against the reference: every
// one of the 16,777,216 colours for a grid of settings (knife edges,
// extremes, random), on every path this processor has, plus a thousand random
// settings on sampled colours.
#include "color/engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <thread>
#include <vector>

#include "color/engine/portable.h"
#include "color/engine/soft_extended.h"
#include "color/transform.h"
#include "colour_cube.h"
#include "parallel.h"

// Sanitizer builds (tests/sanitize) walk a strided cube (every 61st colour)
// and fewer random settings: they run ten times slower, on two cores in CI.
#ifndef QUORVANT_CUBE_STRIDE
#define QUORVANT_CUBE_STRIDE 1
#endif
#ifndef QUORVANT_RANDOM_SETTINGS
#define QUORVANT_RANDOM_SETTINGS 1000
#endif

namespace {

std::vector<uint8_t> engine_of(const std::vector<uint8_t>& rgb, const TemperatureVals& s,
                               EnginePath path) {
  force_engine_path(path);
  const auto prepared = prepare_settings(s);
  std::vector<uint8_t> out(rgb.size());
  const size_t pixels = rgb.size() / 3, chunk = 4096;
  in_parallel((pixels + chunk - 1) / chunk, [&](size_t begin, size_t end) {
    const size_t first = begin * chunk, last = std::min(pixels, end * chunk);
    if (first < last)
      process_prepared(*prepared, &rgb[first * 3], &out[first * 3], last - first, 3);
  });
  force_engine_path(EnginePath::Automatic);
  return out;
}

size_t mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t count = 0;
  for (size_t i = 0; i < a.size(); i += 3)
    count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return count;
}

std::vector<EnginePath> fast_paths() {
  std::vector<EnginePath> paths = {EnginePath::Baseline};
  if (engine_path_available(EnginePath::Avx2)) paths.push_back(EnginePath::Avx2);
  return paths;
}

std::vector<TemperatureVals> settings_grid() {
  std::vector<TemperatureVals> grid = {
      {0.0, 30, 0},
      {0.0, 64, 7},
      {0.0, 1, -50},
      {-0.0, 89, 50},  // t = 0: all knife edges
      {0.04, 30, 0},
      {0.04, 60, 0},
      {0.02, 30, 0},  // Kv or Ku within 1e-15 of an integer
      // Kv or Ku within the rounding noise (a few 2^-16) of an integer.
      {(1 + 2e-5) / 25, 30, 0},
      {(3 - 3e-5) / 25, 60, 5},
      {-(2 + 1e-5) / 25, 30, -3},
      {1.0, 30, 0},
      {-1.0, 30, 0},
      {1.0, 89, 50},
      {-1.0, 1, -50},
      {1.0, 45, -50},
      {0.29, 48, 3},
      {-0.55, 21, -9},
      {0.23, 64, 0},
      {-0.58, 30, 7},
      {1e-300, 30, 0},
  };
  std::mt19937 generator(2026);
  std::uniform_real_distribution<double> t(-1.0, 1.0);
  std::uniform_int_distribution<int> angle(1, 89), exposure(-50, 50);
  for (int i = 0; i < 8; ++i) grid.push_back({t(generator), angle(generator), exposure(generator)});
  return grid;
}

TEST(Engine, EveryColourMatchesTheReferenceOnEveryPath) {
  const std::vector<uint8_t> colours = cube_colours(QUORVANT_CUBE_STRIDE);
  for (const TemperatureVals& s : settings_grid()) {
    const std::vector<uint8_t> expected = reference_of(colours, s);
    for (EnginePath path : fast_paths()) {
      EXPECT_EQ(mismatches(engine_of(colours, s, path), expected), 0u)
          << engine_path_name(path) << " t=" << s.temperature << " a=" << s.angle
          << " e=" << s.exposure;
    }
  }
}

// The software arithmetic is slow, so it meets every colour for a few
// settings and sampled colours for many.
TEST(Engine, PortableArithmeticMatchesTheReferenceOnEveryColour) {
  const std::vector<uint8_t> colours = cube_colours(QUORVANT_CUBE_STRIDE);
  for (const TemperatureVals& s :
       {TemperatureVals{0.0, 30, 0}, {0.04, 30, 0}, {1.0, 30, 0}, {-0.55, 21, -9}}) {
    EXPECT_EQ(mismatches(engine_of(colours, s, EnginePath::Portable), reference_of(colours, s)), 0u)
        << "t=" << s.temperature << " a=" << s.angle << " e=" << s.exposure;
  }
}

TEST(Engine, ManyRandomSettingsOnSampledColours) {
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> t(-1.0, 1.0);
  std::uniform_int_distribution<int> angle(1, 89), exposure(-50, 50), byte(0, 255);
  std::vector<uint8_t> colours(30000 * 3);
  for (int setting = 0; setting < QUORVANT_RANDOM_SETTINGS; ++setting) {
    TemperatureVals s = {t(generator), angle(generator), exposure(generator)};
    if (setting % 3 == 0) {
      // Aim at a knife edge: Kv or Ku exactly at a whole number of levels.
      const ChromaShift shift = make_chroma_shift(s.angle);
      const double per_unit = 50 * (setting % 2 ? shift.s : shift.c);
      s.temperature = std::clamp(std::round(s.temperature * per_unit) / per_unit, -1.0, 1.0);
    }
    // Every other setting sees flat runs of 150 pixels (flat areas take
    // shortcuts), the rest independent random colours.
    for (size_t i = 0; i < colours.size(); i += 3) {
      const bool runs = setting % 2 == 0;
      if (runs && i % 450 != 0) {
        std::copy_n(&colours[i - 3], 3, &colours[i]);
      } else {
        for (int c = 0; c < 3; ++c) colours[i + c] = uint8_t(byte(generator));
      }
    }
    const std::vector<uint8_t> expected = reference_of(colours, s);
    for (EnginePath path : {EnginePath::Baseline, EnginePath::Avx2, EnginePath::Portable}) {
      if (!engine_path_available(path)) continue;
      ASSERT_EQ(mismatches(engine_of(colours, s, path), expected), 0u)
          << engine_path_name(path) << " t=" << s.temperature << " a=" << s.angle
          << " e=" << s.exposure;
    }
  }
}

TEST(Engine, ModesFollowTheKnifeEdges) {
  EXPECT_EQ(prepare_settings({0.0, 30, 0})->mode, EngineMode::Certified);
  EXPECT_EQ(prepare_settings({0.04, 30, 0})->mode, EngineMode::Certified);
  EXPECT_EQ(prepare_settings({0.29, 48, 3})->mode, EngineMode::Tables);
  EXPECT_EQ(prepare_settings({-0.55, 21, -9})->mode, EngineMode::Tables);
  EXPECT_EQ(prepare_settings({2.0, 30, 0})->mode, EngineMode::ReferenceOnly);
  // The AVX2 knife-edge kernel takes the edges within a hair of a whole
  // level; the others stay with the certified kernels.
  if (engine_path_available(EnginePath::Avx2)) {
    for (const TemperatureVals& s : {TemperatureVals{0.0, 30, 0}, {0.04, 30, 0}, {1.0, 30, -7}})
      EXPECT_TRUE(prepare_settings(s)->vector_knife_edge) << s.temperature;
    EXPECT_FALSE(prepare_settings({(1 + 2e-5) / 25, 30, 0})->vector_knife_edge);
  }
}

// The vector kernels load and store four bytes per pixel for RGBA: every
// colour again (knife edges and tables), in place, with an alpha that must
// come back untouched.
TEST(Engine, EveryColourMatchesTheReferenceAsRgba) {
  const std::vector<uint8_t> rgb = cube_colours(QUORVANT_CUBE_STRIDE);
  const size_t pixels = rgb.size() / 3;
  std::vector<uint8_t> rgba(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    std::copy_n(&rgb[i * 3], 3, &rgba[i * 4]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(i * 7);
  }
  for (const TemperatureVals& s :
       {TemperatureVals{0.0, 30, 0}, {0.04, 30, -5}, {-1.0, 30, 50}, {-0.58, 64, 7}}) {
    const std::vector<uint8_t> expected = reference_of(rgb, s);
    for (EnginePath path : fast_paths()) {
      force_engine_path(path);
      const auto prepared = prepare_settings(s);
      // In place: the lanes left to the reference must get it from the input.
      std::vector<uint8_t> out = rgba;
      const size_t chunk = 4093;  // odd, so that blocks end mid-way
      in_parallel((pixels + chunk - 1) / chunk, [&](size_t begin, size_t end) {
        const size_t first = begin * chunk, last = std::min(pixels, end * chunk);
        if (first < last)
          process_prepared(*prepared, &out[first * 4], &out[first * 4], last - first, 4);
      });
      force_engine_path(EnginePath::Automatic);
      size_t wrong = 0;
      for (size_t i = 0; i < pixels; ++i)
        wrong += out[i * 4] != expected[i * 3] || out[i * 4 + 1] != expected[i * 3 + 1] ||
                 out[i * 4 + 2] != expected[i * 3 + 2] || out[i * 4 + 3] != rgba[i * 4 + 3];
      EXPECT_EQ(wrong, 0u) << engine_path_name(path) << " t=" << s.temperature;
    }
  }
}

TEST(Engine, PortableAngleMatchesExtendedPrecision) {
  for (int angle = 1; angle <= 89; ++angle)
    EXPECT_EQ(angle_radians_portable(angle), angle_radians(angle));
}

#if LDBL_MANT_DIG == 64
// Each software operation against the x87 unit, on operands spread over
// many magnitudes, both signs and exact ties.
TEST(SoftExtended, EveryOperationRoundsLikeTheX87) {
  std::mt19937_64 generator(99);
  std::uniform_real_distribution<double> unit(0.5, 1.0);
  std::uniform_int_distribution<int> exponent(-60, 60), coin(0, 1);
  const auto random_double = [&] {
    const double v = std::ldexp(unit(generator), exponent(generator));
    return coin(generator) ? -v : v;
  };
  const auto same = [](SoftExtended s, long double x) {
    return soft_to_double(soft_sub(s, soft_from_double(static_cast<double>(x)))) ==
               static_cast<double>(x - static_cast<double>(x)) &&
           soft_to_double(s) == static_cast<double>(x);
  };
  for (int i = 0; i < 200000; ++i) {
    const double a = random_double(), b = random_double(), c = random_double();
    // Products and quotients of doubles carry full 64-bit significands into
    // the next operation, as in the model.
    const long double xa = static_cast<long double>(a) * b;
    const SoftExtended sa = soft_mul(soft_from_double(a), soft_from_double(b));
    ASSERT_TRUE(same(sa, xa)) << a << " * " << b;
    ASSERT_TRUE(same(soft_add(sa, soft_from_double(c)), xa + c)) << a << "*" << b << " + " << c;
    ASSERT_TRUE(same(soft_sub(sa, soft_from_double(c)), xa - c)) << a << "*" << b << " - " << c;
    ASSERT_TRUE(same(soft_div(sa, soft_from_double(c)), xa / c)) << a << "*" << b << " / " << c;
    ASSERT_EQ(soft_to_float(sa), static_cast<float>(xa)) << a << "*" << b;
    ASSERT_EQ(soft_to_float(soft_div(soft_from_double(a), soft_from_double(b * 1e30))),
              static_cast<float>(static_cast<long double>(a) / (b * 1e30)));
  }
  // Float rounding ties, both ways, and a tie broken by the last bit.
  for (const long double x : {1.0L + 0x1p-24L, 1.0L + 3 * 0x1p-24L, 1.0L + 0x1p-24L + 0x1p-63L,
                              -(1.0L + 0x1p-24L), 0x1p-149L * 1.5L})
    EXPECT_EQ(
        soft_to_float(soft_add(soft_from_double(static_cast<double>(x)),
                               soft_from_double(static_cast<double>(x - static_cast<double>(x))))),
        static_cast<float>(x));
}
#endif

}  // namespace
