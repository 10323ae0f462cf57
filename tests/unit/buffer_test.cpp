// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle of plain memory through the transform: every pixel as the
// single-pixel transform says, alpha kept, nothing outside the buffers touched.
#include "color/buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "color/transform.h"

namespace {

std::vector<uint8_t> random_bytes(size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

class ProcessPixels : public ::testing::TestWithParam<int> {};

TEST_P(ProcessPixels, EveryPixelIsTransformedAndAlphaKept) {
  const int bpp = GetParam();
  const TemperatureVals settings = {0.42, 64, -7};
  const size_t pixels = 4096;
  std::vector<uint8_t> src = random_bytes(pixels * bpp, 7);
  if (bpp == 4) {
    src[3] = 0;  // fully transparent pixel: its colour is adjusted all the same
    src[7] = 255;
  }
  std::vector<uint8_t> dst(src.size() + 8, 0xA5);  // guard bytes after the rectangle
  ASSERT_TRUE(process_pixels(src.data(), dst.data(), pixels, bpp, settings));

  const ChromaShift shift = make_chroma_shift(settings.angle);
  size_t changed = 0;
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t expected[3];
    transform_pixel(&src[i * bpp], expected, shift, settings.temperature, settings.exposure);
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(dst[i * bpp + c], expected[c]) << "pixel " << i;
    }
    if (bpp == 4) {
      ASSERT_EQ(dst[i * bpp + 3], src[i * bpp + 3]) << "alpha of pixel " << i;
    }
    changed += dst[i * bpp] != src[i * bpp];
  }
  EXPECT_GT(changed, pixels / 2);
  if (bpp == 4) {
    EXPECT_NE(dst[0], src[0]) << "transparent pixel colour was not adjusted";
  }
  for (size_t i = src.size(); i < dst.size(); ++i) EXPECT_EQ(dst[i], 0xA5) << "wrote past the end";
}

TEST_P(ProcessPixels, InPlaceGivesTheSameBytes) {
  const int bpp = GetParam();
  // Tables, and the knife edges at temperature 0 and at a whole-level shift.
  for (const TemperatureVals& settings :
       {TemperatureVals{-0.8, 12, 20}, {0.0, 30, 0}, {0.04, 30, -5}}) {
    std::vector<uint8_t> src = random_bytes(999 * bpp, 11);
    src.insert(src.end(), 99 * bpp, 128);  // a flat grey run
    const size_t pixels = src.size() / bpp;
    std::vector<uint8_t> separate(src.size());
    ASSERT_TRUE(process_pixels(src.data(), separate.data(), pixels, bpp, settings));
    ASSERT_TRUE(process_pixels(src.data(), src.data(), pixels, bpp, settings));
    EXPECT_EQ(src, separate) << settings.temperature;
  }
}

INSTANTIATE_TEST_SUITE_P(RgbAndRgba, ProcessPixels, ::testing::Values(3, 4));

TEST(ProcessPixelsRefuses, BytesPerPixelOtherThanThreeOrFour) {
  for (int bpp : {0, 1, 2, 5}) {
    std::vector<uint8_t> src(16, 9), dst(16, 1);
    EXPECT_FALSE(process_pixels(src.data(), dst.data(), 2, bpp, DEFAULT_VALS)) << bpp;
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 1)) << bpp;
  }
}

TEST(ProcessPixelsEmpty, TouchesNothing) {
  uint8_t dst[4] = {1, 2, 3, 4};
  EXPECT_TRUE(process_pixels(nullptr, dst, 0, 4, DEFAULT_VALS));
  EXPECT_EQ(dst[0], 1);
}

}  // namespace
