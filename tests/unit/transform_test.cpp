// SPDX-License-Identifier: GPL-3.0-or-later
// The colour model against its worked examples and whole-cube properties.
#include "color/transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb transform(Rgb in, double temperature, int angle, int exposure) {
  Rgb out{};
  transform_pixel(in.data(), out.data(), make_chroma_shift(angle), temperature, exposure);
  return out;
}

struct Example {
  Rgb in;
  double temperature;
  int angle;
  int exposure;
  Rgb expected;
};

TEST(Transform, WorkedExamples) {
  const Example examples[] = {
      {{68, 32, 130}, 0.0, 30, 0, {68, 32, 129}},
      {{241, 194, 107}, 0.0, 30, 0, {241, 193, 107}},
      {{139, 2, 172}, 0.0, 30, 0, {138, 2, 171}},
      {{128, 128, 128}, 1.0, 30, 0, {153, 123, 84}},
      {{128, 128, 128}, -1.0, 30, 0, {103, 132, 171}},
      {{128, 128, 128}, 0.5, 45, 0, {145, 122, 110}},
      {{200, 100, 50}, 1.0, 89, 10, {255, 87, 59}},
      {{10, 200, 30}, -0.3, 60, -20, {0, 173, 17}},
      {{255, 255, 255}, 0.0, 30, 50, {255, 255, 255}},
      {{0, 0, 0}, 0.0, 30, -50, {0, 0, 0}},
  };
  for (const Example& e : examples) {
    EXPECT_EQ(transform(e.in, e.temperature, e.angle, e.exposure), e.expected)
        << "input " << int(e.in[0]) << "," << int(e.in[1]) << "," << int(e.in[2])
        << " t=" << e.temperature << " a=" << e.angle << " e=" << e.exposure;
  }
}

TEST(Transform, EveryGreyUnchangedAtDefaults) {
  for (int level = 0; level < 256; ++level) {
    const auto v = static_cast<uint8_t>(level);
    EXPECT_EQ(transform({v, v, v}, 0.0, 30, 0), (Rgb{v, v, v})) << "grey " << level;
  }
}

// At the defaults the model is not the identity: the float roundings lower
// one channel by one level for about half of all colours, and nothing else.
TEST(Transform, WholeCubeAtDefaultsChangesOnlyByOneLevelDown) {
  long unchanged = 0, green_only = 0, blue_only = 0, red_only = 0, red_and_blue = 0, other = 0;
  const ChromaShift shift = make_chroma_shift(30);
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        const uint8_t in[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
        uint8_t out[3];
        transform_pixel(in, out, shift, 0.0, 0);
        const int dr = r - out[0], dg = g - out[1], db = b - out[2];
        const bool lr = dr == 1, lg = dg == 1, lb = db == 1;
        const bool same_r = dr == 0, same_g = dg == 0, same_b = db == 0;
        if (same_r && same_g && same_b)
          ++unchanged;
        else if (same_r && lg && same_b)
          ++green_only;
        else if (same_r && same_g && lb)
          ++blue_only;
        else if (lr && same_g && same_b)
          ++red_only;
        else if (lr && same_g && lb)
          ++red_and_blue;
        else
          ++other;
      }
  EXPECT_EQ(unchanged, 8189377);
  EXPECT_EQ(green_only, 7991444);
  EXPECT_EQ(blue_only, 426439);
  EXPECT_EQ(red_only, 160369);
  EXPECT_EQ(red_and_blue, 9587);
  EXPECT_EQ(other, 0);
}

TEST(Transform, AngleIsRoundedOnceFromExtendedPrecision) {
  EXPECT_EQ(angle_radians(78), 0x1.5c81e15d4af9dp+0);
  EXPECT_EQ(make_chroma_shift(78).c, 0.20791169081775945);

  // Plain double evaluation rounds twice and lands one float away for
  // exactly these angles.
  std::set<int> differing;
  for (int angle = 1; angle <= 89; ++angle) {
    volatile double plain = (angle / 180.0) * PI;
    if (plain != angle_radians(angle)) differing.insert(angle);
  }
  EXPECT_EQ(differing, (std::set<int>{23, 33, 39, 43, 46, 49, 51, 66, 69, 78, 85, 86}));
}

// The cosine and sine must be the doubles nearest the true values; the
// extended-precision functions give an independent reference.
TEST(Transform, ChromaShiftIsCorrectlyRounded) {
  for (int angle = 1; angle <= 89; ++angle) {
    const long double theta = angle_radians(angle);
    const ChromaShift shift = make_chroma_shift(angle);
    EXPECT_EQ(shift.c, static_cast<double>(cosl(theta))) << "angle " << angle;
    EXPECT_EQ(shift.s, static_cast<double>(sinl(theta))) << "angle " << angle;
  }
}

TEST(Transform, ClampByte) {
  const std::pair<int, int> cases[] = {{-400, 0},  {-1, 0},    {0, 0},    {17, 17},
                                       {255, 255}, {256, 255}, {700, 255}};
  for (auto [in, out] : cases) EXPECT_EQ(clamp_byte(in), out) << in;
}

// Settings no caller should pass still give bytes, never undefined
// conversions (run under a sanitizer this would flag them).
TEST(Transform, SettingsOutsideTheRangesStillGiveBytes) {
  EXPECT_EQ(transform({128, 128, 128}, NAN, 30, 0), (Rgb{0, 218, 0}));
  EXPECT_EQ(transform({128, 128, 128}, 1e300, 30, 0), (Rgb{255, 88, 0}));
  EXPECT_EQ(transform({128, 128, 128}, 0.0, 30, 2147483647), (Rgb{255, 255, 255}));
}

}  // namespace
