// SPDX-License-Identifier: GPL-3.0-or-later
// The neutral setting against a brute-force search over every setting on
// the dialog's grid, and the point sample on charts of grey and coloured
// patches cast by the model itself.
#include "color/neutral.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "color/engine/engine.h"
#include "color/transform.h"
#include "jpeg_photo.h"
#include "neutral_search.h"
#include "scratch.h"

namespace {

TEST(Neutral, SettingMatchesABruteForceSearch) {
  struct Case {
    const char* name;
    double u, v;
    int current;
  };
  const Case cases[] = {
      {"blue", 12, -7, 30},
      {"cyan", 3, -20, 30},
      {"yellow", -15, 9, 30},
      {"red", -4, 18, 60},
      {"green", -6, -6, 30},
      {"green-near-89", -6, -6, 80},
      {"magenta", 5, 9, 45},
      {"tiny", 0.2, -0.1, 30},
      {"zero", 0, 0, 64},
      {"beyond-50", 60, -45, 30},
      {"beyond-50-warm", -70, 10, 10},
      {"on-an-axis", 25, 0, 30},
      {"level-half", 0.5, -0.5, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExpectedSetting expected = brute_force_setting(c.u, c.v, c.current);
    const NeutralSetting got = setting_for_cast({c.u, c.v}, c.current);
    EXPECT_EQ(got.temperature, expected.hundredths / 100.0);
    EXPECT_EQ(got.angle, expected.angle);
    EXPECT_NEAR(std::hypot(got.remaining.u, got.remaining.v), expected.left(), 1e-9);
  }
  // A cast of zero: temperature 0 at the current angle.
  const NeutralSetting none = setting_for_cast({0, 0}, 64);
  EXPECT_EQ(none.temperature, 0.0);
  EXPECT_EQ(none.angle, 64);
  // Blue casts take a positive temperature, yellow ones a negative one.
  EXPECT_GT(setting_for_cast({12, -7}, 30).temperature, 0);
  EXPECT_LT(setting_for_cast({-15, 9}, 30).temperature, 0);
}

using Rgb = std::array<uint8_t, 3>;

// A chart of 8 x 8 patches, 9 x 9 pixels each: greys of several levels and
// coloured patches, then cast by the model at (t, a).
struct Chart {
  static constexpr int PATCH = 9;
  static constexpr int SIDE = 8 * PATCH;
  std::vector<uint8_t> rgb;
  std::vector<bool> grey;  // per patch
};
Chart cast_chart(double t, int a) {
  Chart chart;
  chart.rgb.resize(size_t(Chart::SIDE) * Chart::SIDE * 3);
  chart.grey.resize(64);
  const ChromaShift shift = make_chroma_shift(a);
  for (int patch = 0; patch < 64; ++patch) {
    const bool grey = patch % 3 == 0;
    chart.grey[patch] = grey;
    const uint8_t level = static_cast<uint8_t>(60 + (patch * 37) % 140);
    const Rgb colour = grey ? Rgb{level, level, level}
                            : Rgb{static_cast<uint8_t>(40 + (patch * 53) % 180),
                                  static_cast<uint8_t>(40 + (patch * 91) % 180),
                                  static_cast<uint8_t>(40 + (patch * 29) % 180)};
    for (int y = 0; y < Chart::PATCH; ++y)
      for (int x = 0; x < Chart::PATCH; ++x) {
        const int px = (patch % 8) * Chart::PATCH + x, py = (patch / 8) * Chart::PATCH + y;
        transform_pixel(colour.data(), &chart.rgb[(size_t(py) * Chart::SIDE + px) * 3], shift, t,
                        0);
      }
  }
  return chart;
}

// The mean size of the cast left on the grey patches after (t, a). A patch
// is one colour throughout, so its first pixel stands for it.
double grey_cast_after(const Chart& chart, double t, int a) {
  const ChromaShift shift = make_chroma_shift(a);
  double total = 0;
  int patches = 0;
  for (int patch = 0; patch < 64; ++patch) {
    if (!chart.grey[patch]) continue;
    const int px = (patch % 8) * Chart::PATCH, py = (patch / 8) * Chart::PATCH;
    uint8_t out[3];
    transform_pixel(&chart.rgb[(size_t(py) * Chart::SIDE + px) * 3], out, shift, t, 0);
    YuvPixel yuv;
    rgb_to_yuv(out, &yuv);
    total += std::hypot(yuv.u, yuv.v);
    ++patches;
  }
  return total / patches;
}

TEST(Neutral, PickingAGreyPatchLeavesWhatTheBestSettingLeaves) {
  // Casts of 5 to 40 levels: 50 t for t from 0.1 to 0.8, both signs.
  const struct {
    double t;
    int a;
  } casts[] = {{0.1, 30}, {-0.2, 45}, {0.35, 70}, {-0.5, 12}, {0.8, 60}, {-0.65, 85}};
  for (const auto& cast : casts) {
    SCOPED_TRACE(testing::Message() << "cast at t=" << cast.t << " a=" << cast.a);
    const Chart chart = cast_chart(cast.t, cast.a);
    // The centre of the first grey patch, with the default radius.
    const CastSample sample = sample_cast(chart.rgb.data(), Chart::SIDE, Chart::SIDE, 3,
                                          Chart::PATCH / 2, Chart::PATCH / 2, 3);
    ASSERT_EQ(sample.pixels, 49);
    const NeutralSetting picked = setting_for_cast(sample.cast, 30);
    double best = 1e9;
    for (int a = 1; a <= 89; a += 1)
      for (int k = -100; k <= 100; k += 1)
        best = std::min(best, grey_cast_after(chart, k / 100.0, a));
    EXPECT_LE(grey_cast_after(chart, picked.temperature, picked.angle), best + 0.5);
  }
}

TEST(Neutral, GridRowsAloneGiveTheWholeImagesEstimate) {
  // Sizes whose grids start and end differently: a step of 1, and larger
  // steps with and without a last partial one.
  const struct { int width, height; } sizes[] = {{72, 72}, {601, 457}, {1000, 263}, {3, 40000}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    std::vector<uint8_t> rgba(size_t(size.width) * size.height * 4);
    uint32_t state = 12345;
    for (size_t i = 0; i < rgba.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      // Mostly near grey with a cast, some strongly coloured.
      const uint8_t grey = static_cast<uint8_t>(60 + (i / 4 * 7) % 120);
      rgba[i] = (state >> 28) == 0 ? static_cast<uint8_t>(state >> 8)
                                   : static_cast<uint8_t>(grey + (i % 4 == 2 ? 9 : 0));
    }
    const EstimateGrid grid = estimate_grid(size.width, size.height);
    std::vector<uint8_t> rows;
    const size_t row_bytes = size_t(size.width) * 4;
    for (long row = grid.first; row < size.height; row += grid.step)
      rows.insert(rows.end(), rgba.begin() + long(row * row_bytes),
                  rgba.begin() + long((row + 1) * row_bytes));
    ASSERT_EQ(rows.size(), size_t(grid.rows) * row_bytes);
    const CastEstimate whole = estimate_cast(rgba.data(), size.width, size.height, 4);
    const CastEstimate from_rows =
        estimate_cast_from_grid_rows(rows.data(), size.width, size.height, 4);
    EXPECT_GT(whole.pixels, 0);
    EXPECT_EQ(from_rows.pixels, whole.pixels);
    EXPECT_EQ(from_rows.cast.u, whole.cast.u);
    EXPECT_EQ(from_rows.cast.v, whole.cast.v);
    // So is what Auto judges by.
    EXPECT_EQ(from_rows.sampled, whole.sampled);
    EXPECT_EQ(from_rows.supporting, whole.supporting);
    EXPECT_GT(whole.supporting, 0);
  }
}

// An image one pixel wide or high, however long, is looked at: its grid's
// first row and column are within it. Its one colour is its cast, B - Y and
// R - Y with Rec. 601's luma.
TEST(Neutral, ThinImagesAreEstimatedFromTheirPixels) {
  const uint8_t r = 150, g = 128, b = 100;
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  const struct { int width, height; } sizes[] = {{1, 70000}, {70000, 1}, {1, 1}, {2, 300000}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    std::vector<uint8_t> rgb;
    for (long i = 0; i < long(size.width) * size.height; ++i) rgb.insert(rgb.end(), {r, g, b});
    const CastEstimate estimate = estimate_cast(rgb.data(), size.width, size.height, 3);
    EXPECT_GT(estimate.pixels, 0);
    EXPECT_NEAR(estimate.cast.u, b - y, 1e-3);
    EXPECT_NEAR(estimate.cast.v, r - y, 1e-3);
  }
}

TEST(Neutral, SampleIsCutToTheBufferAndLeavesClippedPixelsOut) {
  // 4 x 3 RGBA: one grey pixel with a cast, the others clipped in one channel.
  std::vector<uint8_t> rgba(4 * 3 * 4, 0);
  for (int i = 0; i < 12; ++i) {
    uint8_t* p = &rgba[i * 4];
    p[0] = 100, p[1] = 100, p[2] = i == 5 ? 110 : 255, p[3] = 0;
  }
  // (1, 1) is pixel 5; a radius of 2 reaches past every edge.
  const CastSample sample = sample_cast(rgba.data(), 4, 3, 4, 1, 1, 2);
  ASSERT_EQ(sample.pixels, 1);
  YuvPixel yuv;
  const uint8_t grey[3] = {100, 100, 110};
  rgb_to_yuv(grey, &yuv);
  EXPECT_DOUBLE_EQ(sample.cast.u, yuv.u);
  EXPECT_DOUBLE_EQ(sample.cast.v, yuv.v);
  // Nothing but clipped pixels: nothing averaged.
  EXPECT_EQ(sample_cast(rgba.data(), 4, 3, 4, 3, 0, 0).pixels, 0);
  // Radius 0 is the one pixel.
  EXPECT_EQ(sample_cast(rgba.data(), 4, 3, 4, 1, 1, 0).pixels, 1);
}

using Photo = JpegPhoto;

// Real photos have casts of their own: what the estimate recovers of a cast
// the model adds is the estimate of the cast copy less that of the photo.
TEST(Neutral, EstimateRecoversACastAddedToRealPhotos) {
  const std::string scratch = make_temp_dir("quorvant-neutral");
  const char* folder = "/usr/share/backgrounds/mate/";
  const struct {
    double t;
    int a;
  } casts[] = {{0.3, 30}, {-0.4, 60}, {0.15, 80}, {0.6, 45}, {-0.2, 10}};
  // Photos with something grey in them; close-ups of flowers and coloured
  // blinds (Blinds, FreshFlower, TwoWings, YellowFlower in the same folder)
  // are the scenes the estimate cannot read, as the README says.
  for (const char* name : {"nature/Aqua", "nature/Dune", "nature/Garden", "nature/GreenMeadow",
                           "nature/LadyBird", "nature/RainDrops", "nature/Storm", "nature/Wood",
                           "abstract/Elephants", "desktop/GreenTraditional"}) {
    SCOPED_TRACE(name);
    const Photo photo = decode_jpeg(std::string(folder) + name + ".jpg", scratch);
    ASSERT_GT(photo.rgb.size(), 0u) << "mate-backgrounds is installed by the test packages";
    const CastEstimate own = estimate_cast(photo.rgb.data(), photo.width, photo.height, 3);
    std::vector<uint8_t> cast_copy(photo.rgb.size());
    for (const auto& c : casts) {
      const PreparedPtr prepared = prepare_settings({c.t, c.a, 0});
      process_prepared(*prepared, photo.rgb.data(), cast_copy.data(), photo.rgb.size() / 3, 3);
      const CastEstimate after = estimate_cast(cast_copy.data(), photo.width, photo.height, 3);
      const ChromaShift shift = make_chroma_shift(c.a);
      const Cast applied{-50 * c.t * shift.c, 50 * c.t * shift.s};
      const Cast recovered{after.cast.u - own.cast.u, after.cast.v - own.cast.v};
      std::printf(
          "%-12s own (%6.2f, %6.2f) %s; cast t=%5.2f a=%2d applied (%6.2f, %6.2f) "
          "recovered (%6.2f, %6.2f) off by %.2f\n",
          name, own.cast.u, own.cast.v, own.near_grey ? "near-grey" : "plain mean", c.t, c.a,
          applied.u, applied.v, recovered.u, recovered.v,
          std::hypot(recovered.u - applied.u, recovered.v - applied.v));
      EXPECT_LE(std::hypot(recovered.u - applied.u, recovered.v - applied.v), 2.0)
          << "t=" << c.t << " a=" << c.a;
    }
  }
  std::system(("rm -rf '" + scratch + "'").c_str());
}

}  // namespace
