// SPDX-License-Identifier: GPL-3.0-or-later
// The model in floating point against an evaluation of its formulas written
// here in long double, step by step as the 8-bit model takes them (luma, the
// two differences, the shift, the exposure, back, green solved from the
// luma after red and blue); its AVX2 and baseline builds bit for bit; every
// value given back at temperature 0 and exposure 0; and how it relates to
// the exact 8-bit model over all 16.7 M colours.
#include "color/precise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "color/engine/engine.h"
#include "color/transform.h"

namespace {

using Long = long double;

// One pixel on the 0..1 scale through the model's formulas, in long double.
void expected_pixel(const TemperatureVals& s, const Long in[3], bool clamped, Long out[3]) {
  const Long kr = 0.299L, kg = 0.587L, kb = 0.114L;
  const Long theta = Long(s.angle) / 180.0L * 3.14159265358979323846264338L;
  const Long y = kr * in[0] + kg * in[1] + kb * in[2];
  const Long u = in[2] - y - 50.0L * s.temperature * std::cos(theta) / 255.0L;
  const Long v = in[0] - y + 50.0L * s.temperature * std::sin(theta) / 255.0L;
  const Long y2 = y + Long(s.exposure) / 255.0L;
  const auto clamp = [clamped](Long x) { return clamped ? std::min(1.0L, std::max(0.0L, x)) : x; };
  out[0] = clamp(v + y2);
  out[2] = clamp(u + y2);
  out[1] = clamp((y2 - kr * out[0] - kb * out[2]) / kg);
}

const TemperatureVals SETTINGS[] = {{0.3, 30, 0},  {-1, 1, -50},  {1, 89, 50},
                                    {0.55, 45, 7}, {-0.2, 77, 3}, {0.01, 12, -1}};

std::vector<float> colours(bool beyond_unit) {
  std::vector<float> values = {0.0f, 1.0f, 0.5f, 0.25f, 0.999f, 0.001f, 0.73f, 0.18f};
  if (beyond_unit) values.insert(values.end(), {-0.2f, 1.5f, 4.0f, 2.25f, -1.0f});
  std::vector<float> pixels;
  for (float r : values)
    for (float g : values)
      for (float b : values) pixels.insert(pixels.end(), {r, g, b, 0.625f});
  return pixels;
}

TEST(Precise, FloatsFollowTheFormulas) {
  for (const TemperatureVals& s : SETTINGS)
    for (const bool clamped : {false, true}) {
      SCOPED_TRACE(testing::Message() << s.temperature << " " << s.angle << " " << s.exposure
                                      << (clamped ? " clamped" : " open"));
      const std::vector<float> in = colours(!clamped);
      std::vector<float> out(in.size());
      const PreciseFormat format{PreciseSamples::Float, 4,
                                 clamped ? PreciseRange::Clamped : PreciseRange::Open};
      process_precise(prepare_precise(s), format, in.data(), out.data(), in.size() / 4);
      for (size_t i = 0; i < in.size(); i += 4) {
        const Long pixel[3] = {in[i], in[i + 1], in[i + 2]};
        Long expected[3];
        expected_pixel(s, pixel, clamped, expected);
        for (int c = 0; c < 3; ++c)
          ASSERT_NEAR(out[i + c], double(expected[c]),
                      4e-7 * std::max(1.0, std::fabs(double(expected[c]))))
              << "channel " << c << " of " << pixel[0] << " " << pixel[1] << " " << pixel[2];
        ASSERT_EQ(out[i + 3], in[i + 3]) << "alpha";
      }
    }
}

TEST(Precise, SixteenBitsFollowTheFormulasWithinTheirRounding) {
  std::vector<uint16_t> in;
  for (const uint16_t r : {0, 1, 300, 32768, 40000, 65534, 65535})
    for (const uint16_t g : {0, 1000, 32767, 65535})
      for (const uint16_t b : {0, 77, 20000, 65535}) in.insert(in.end(), {r, g, b});
  for (const TemperatureVals& s : SETTINGS) {
    std::vector<uint16_t> out(in.size());
    process_precise(prepare_precise(s), {PreciseSamples::U16, 3, PreciseRange::Clamped}, in.data(),
                    out.data(), in.size() / 3);
    for (size_t i = 0; i < in.size(); i += 3) {
      const Long pixel[3] = {in[i] / 65535.0L, in[i + 1] / 65535.0L, in[i + 2] / 65535.0L};
      Long expected[3];
      expected_pixel(s, pixel, true, expected);
      for (int c = 0; c < 3; ++c)
        ASSERT_LE(std::fabs(double(out[i + c]) - double(expected[c] * 65535.0L)), 0.5 + 1e-2)
            << "channel " << c << " of " << in[i] << " " << in[i + 1] << " " << in[i + 2];
    }
  }
}

// Every value comes back as it was, in every layout, out of range too.
TEST(Precise, NoTemperatureAndNoExposureChangeNothing) {
  const PreciseSettings none = prepare_precise({0.0, 30, 0});
  std::vector<float> floats;
  uint32_t state = 7;
  for (int i = 0; i < 4800; ++i) {  // whole pixels of three and of four
    state = state * 1664525u + 1013904223u;
    floats.push_back(float(state >> 8) / float(1 << 24) * 3.0f - 1.0f);
  }
  for (const auto& format : {PreciseFormat{PreciseSamples::Float, 4, PreciseRange::Open},
                             PreciseFormat{PreciseSamples::Float, 3, PreciseRange::Open}}) {
    std::vector<float> out(floats.size());
    process_precise(none, format, floats.data(), out.data(),
                    floats.size() / size_t(format.channels));
    EXPECT_EQ(out, floats);
  }
  std::vector<float> unit(floats.size());
  std::transform(floats.begin(), floats.end(), unit.begin(),
                 [](float x) { return std::min(1.0f, std::max(0.0f, x)); });
  std::vector<float> out(unit.size());
  process_precise(none, {PreciseSamples::Float, 4, PreciseRange::Clamped}, unit.data(), out.data(),
                  unit.size() / 4);
  EXPECT_EQ(out, unit);
  std::vector<uint16_t> words(65536 * 3);
  for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t((i * 40503u) % 65536u);
  std::vector<uint16_t> words_out(words.size());
  process_precise(none, {PreciseSamples::U16, 3, PreciseRange::Clamped}, words.data(),
                  words_out.data(), 65536);
  EXPECT_EQ(words_out, words);
}

// The AVX2 and the baseline kernels give the same bits through the public
// call (precise_kernels_test.cpp holds them to it over a whole table), in
// place too, whatever is left over at the end of a buffer.
TEST(Precise, EveryBuildGivesTheSameBits) {
  if (!engine_path_available(EnginePath::Avx2)) GTEST_SKIP() << "no AVX2 here";
  const PreciseSettings p = prepare_precise({0.55, 45, 7});
  std::vector<float> floats = colours(true);
  floats.resize(floats.size() - 4 * 3);  // not a multiple of any vector's width
  std::vector<uint16_t> words;
  for (size_t i = 0; i < 3001 * 4; ++i) words.push_back(uint16_t(i * 2654435761u >> 16));
  std::vector<float> by_path[2];
  std::vector<uint16_t> words_by_path[2];
  const EnginePath paths[2] = {EnginePath::Baseline, EnginePath::Avx2};
  for (int k = 0; k < 2; ++k) {
    force_engine_path(paths[k]);
    for (const auto range : {PreciseRange::Open, PreciseRange::Clamped})
      for (const int channels : {3, 4}) {
        std::vector<float> buffer = floats;
        process_precise(p, {PreciseSamples::Float, channels, range}, buffer.data(), buffer.data(),
                        buffer.size() / size_t(channels));
        by_path[k].insert(by_path[k].end(), buffer.begin(), buffer.end());
      }
    words_by_path[k] = words;
    process_precise(p, {PreciseSamples::U16, 4, PreciseRange::Clamped}, words_by_path[k].data(),
                    words_by_path[k].data(), words.size() / 4);
  }
  force_engine_path(EnginePath::Automatic);
  EXPECT_EQ(std::memcmp(by_path[0].data(), by_path[1].data(), by_path[0].size() * 4), 0);
  EXPECT_EQ(words_by_path[0], words_by_path[1]);
}

// An 8-bit colour widened to 16 bits (v * 257), adjusted here and read back
// at 8 bits (rounded), against the exact 8-bit model, over every colour.
TEST(Precise, WithinALevelOfTheExactModelOverEveryColour) {
  for (const TemperatureVals& s :
       {TemperatureVals{0.3, 30, 0}, TemperatureVals{-0.7, 60, 12}, TemperatureVals{1, 5, -30}}) {
    SCOPED_TRACE(testing::Message() << s.temperature << " " << s.angle << " " << s.exposure);
    const PreparedPtr exact = prepare_settings(s);
    const PreciseSettings precise = prepare_precise(s);
    std::vector<uint8_t> bytes(size_t(256) * 256 * 3), adjusted(bytes.size());
    std::vector<uint16_t> words(bytes.size());
    int worst = 0;
    double total = 0;
    for (int r = 0; r < 256; ++r) {
      for (size_t i = 0; i < size_t(256) * 256; ++i) {
        const uint8_t pixel[3] = {uint8_t(r), uint8_t(i >> 8), uint8_t(i & 255)};
        for (int c = 0; c < 3; ++c) {
          bytes[i * 3 + size_t(c)] = pixel[c];
          words[i * 3 + size_t(c)] = uint16_t(pixel[c] * 257);
        }
      }
      process_prepared(*exact, bytes.data(), adjusted.data(), 65536, 3);
      process_precise(precise, {PreciseSamples::U16, 3, PreciseRange::Clamped}, words.data(),
                      words.data(), 65536);
      for (size_t i = 0; i < words.size(); ++i) {
        const int back = int((words[i] + 128) / 257);
        const int difference = std::abs(back - int(adjusted[i]));
        worst = std::max(worst, difference);
        total += difference;
      }
    }
    EXPECT_LE(worst, 1);
    const double mean = total / (256.0 * 256 * 256 * 3);
    EXPECT_LT(mean, 1.0);
    RecordProperty("mean", std::to_string(mean));
  }
}

}  // namespace
