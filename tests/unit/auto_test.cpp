// SPDX-License-Identifier: GPL-3.0-or-later
// Auto's judgement of its estimate, on charts: greys lit by black bodies
// and by lamps of a small tint are corrected, greener or more magenta ones
// left alone; so are charts of moss, magenta flowers, autumn leaves and
// scattered colours, each with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "color/neutral.h"
#include "color/transform.h"
#include "light_reference.h"
#include "shell/auto_verdict.h"

namespace {

namespace ref = light_reference;

constexpr int PATCH = 8, SIDE = 16 * PATCH;  // 256 patches

struct Chart {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(size_t(SIDE) * SIDE * 3);
  std::vector<bool> grey = std::vector<bool>(256);
};

void fill_patch(Chart* chart, int patch, const uint8_t colour[3]) {
  for (int y = 0; y < PATCH; ++y)
    for (int x = 0; x < PATCH; ++x) {
      const size_t at = (size_t((patch / 16) * PATCH + y) * SIDE + (patch % 16) * PATCH + x) * 3;
      for (int c = 0; c < 3; ++c) chart->rgb[at + c] = colour[c];
    }
}

uint8_t to_byte(double level) {
  return static_cast<uint8_t>(std::lround(std::clamp(level, 0.0, 255.0)));
}

// Two patches in three grey (60 to 200), the others coloured, all lit by a
// light of linear white `white` (the tests' own arithmetic).
Chart lit_chart(const ref::Rgb& white) {
  Chart chart;
  for (int patch = 0; patch < 256; ++patch) {
    const bool grey = patch % 3 != 0;
    chart.grey[patch] = grey;
    const double level = 60 + (patch * 37) % 141;
    const double colour[3] = {grey ? level : 40 + (patch * 53) % 180,
                              grey ? level : 40 + (patch * 91) % 180,
                              grey ? level : 40 + (patch * 29) % 180};
    const uint8_t lit[3] = {to_byte(ref::lit_level(colour[0], white.r)),
                            to_byte(ref::lit_level(colour[1], white.g)),
                            to_byte(ref::lit_level(colour[2], white.b))};
    fill_patch(&chart, patch, lit);
  }
  return chart;
}

// A chart of colours (B - Y, R - Y) scattered around `centre` by up to
// `spread` levels, at lumas 90 to 160.
Chart scattered_chart(const ref::Cast& centre, double spread) {
  Chart chart;
  for (int patch = 0; patch < 256; ++patch) {
    // A sunflower spiral fills the disc evenly.
    const double radius = spread * std::sqrt((patch + 0.5) / 256), turn = patch * 2.39996;
    const double u = centre.u + radius * std::cos(turn), v = centre.v + radius * std::sin(turn);
    const double y = 90 + (patch * 29) % 71;
    const double r = y + v, b = y + u, g = (y - 0.299 * r - 0.114 * b) / 0.587;
    const uint8_t colour[3] = {to_byte(r), to_byte(g), to_byte(b)};
    fill_patch(&chart, patch, colour);
  }
  return chart;
}

double mean_grey_cast(const Chart& chart, const std::vector<uint8_t>& rgb) {
  double total = 0;
  int greys = 0;
  for (int patch = 0; patch < 256; ++patch) {
    if (!chart.grey[patch]) continue;
    const size_t at = (size_t((patch / 16) * PATCH) * SIDE + (patch % 16) * PATCH) * 3;
    const ref::Cast cast = ref::cast_of_rgb(rgb[at], rgb[at + 1], rgb[at + 2]);
    total += std::hypot(cast.u, cast.v);
    ++greys;
  }
  return total / greys;
}

// The mean cast left on the grey patches after (t, a).
double grey_cast_after(const Chart& chart, double t, int a) {
  const ChromaShift shift = make_chroma_shift(a);
  double total = 0;
  int greys = 0;
  for (int patch = 0; patch < 256; ++patch) {
    if (!chart.grey[patch]) continue;
    const size_t at = (size_t((patch / 16) * PATCH) * SIDE + (patch % 16) * PATCH) * 3;
    uint8_t out[3];
    transform_pixel(&chart.rgb[at], out, shift, t, 0);
    const ref::Cast cast = ref::cast_of_rgb(out[0], out[1], out[2]);
    total += std::hypot(cast.u, cast.v);
    ++greys;
  }
  return total / greys;
}

TEST(Auto, CorrectsGreysUnderLightsAndLeavesLampsTooGreenOrMagenta) {
  const struct {
    const char* light;
    ref::Xy xy;
    AutoVerdict verdict;
  } lights[] = {
      {"black body 3300 K", ref::black_body(3300), AutoVerdict::Accepted},
      {"black body 5000 K", ref::black_body(5000), AutoVerdict::Accepted},
      {"black body 9000 K", ref::black_body(9000), AutoVerdict::Accepted},
      {"black body 16000 K", ref::black_body(16000), AutoVerdict::Accepted},
      // A match flame: far past the model's reach, and a light all the same,
      // for the Light choice, though its blue clips and blurs its tint.
      {"black body 1700 K", ref::black_body(1700), AutoVerdict::TooStrong},
      // CIE 15's fluorescent lamps: F2 cool white, F11 tri-band.
      {"CIE F2", {0.37208, 0.37529}, AutoVerdict::Accepted},
      {"CIE F11", {0.38052, 0.37713}, AutoVerdict::Accepted},
      // Tints as lamp makers give them, within and beyond ANSI C78.377's
      // 0.006 toward green, and beyond half of it toward magenta.
      {"4500 K, Duv +0.004", ref::off_black_body(4500, 0.004), AutoVerdict::Accepted},
      {"4500 K, Duv +0.009", ref::off_black_body(4500, 0.009), AutoVerdict::NotALight},
      {"3000 K, Duv -0.005", ref::off_black_body(3000, -0.005), AutoVerdict::NotALight},
      // CIE F5, an old halophosphate lamp, is greener still (Duv +0.0105).
      {"CIE F5", {0.31379, 0.34531}, AutoVerdict::NotALight},
  };
  for (const auto& light : lights) {
    SCOPED_TRACE(light.light);
    const Chart chart = lit_chart(ref::white_of(light.xy));
    const CastEstimate estimate = estimate_cast(chart.rgb.data(), SIDE, SIDE, 3);
    const AutoOutcome outcome = auto_outcome(estimate, 30);
    ASSERT_EQ(outcome.verdict, light.verdict) << outcome.line;
    if (!outcome.accepted()) continue;
    std::vector<uint8_t> corrected(chart.rgb.size());
    const ChromaShift shift = make_chroma_shift(outcome.setting.angle);
    for (size_t i = 0; i < corrected.size(); i += 3)
      transform_pixel(&chart.rgb[i], &corrected[i], shift, outcome.setting.temperature, 0);
    // A light's cast grows with the grey's level and the model's shift does
    // not, so some is left: Auto should leave about what the best of all
    // settings leaves.
    double best = 1e9;
    for (int angle = 1; angle <= 89; ++angle)
      for (int hundredths = -100; hundredths <= 100; ++hundredths)
        best = std::min(best, grey_cast_after(chart, hundredths / 100.0, angle));
    const double left = mean_grey_cast(chart, corrected), before = mean_grey_cast(chart, chart.rgb);
    std::printf("%-18s greys' cast %6.2f, after Auto %5.2f, after the best setting %5.2f\n",
                light.light, before, left, best);
    EXPECT_LE(left, best + 1);
    EXPECT_LT(left, before / 2);
  }
}

TEST(Auto, LeavesScenesNoLightExplainsAsTheyAre) {
  const struct {
    const char* scene;
    ref::Cast centre;
    double spread;
    AutoVerdict verdict;
  } scenes[] = {
      // Moss and leaves: green, far across the light line.
      {"moss", {-40, -25}, 15, AutoVerdict::NotALight},
      // Magenta flowers: no lamp is that far below the line.
      {"magenta flowers", {25, 30}, 15, AutoVerdict::NotALight},
      // Autumn leaves: on the line where a 2100 K light would put them,
      // twice the model's reach and more.
      {"autumn leaves", {-95, 65}, 12, AutoVerdict::TooStrong},
      // Scattered colours around a warm light's cast: hardly any pixel is
      // near grey once it is removed.
      {"scattered colours", {-30, 20}, 90, AutoVerdict::TooFewGreys},
  };
  for (const auto& scene : scenes) {
    SCOPED_TRACE(scene.scene);
    const Chart chart = scattered_chart(scene.centre, scene.spread);
    const CastEstimate estimate = estimate_cast(chart.rgb.data(), SIDE, SIDE, 3);
    EXPECT_EQ(judge_estimate(estimate), scene.verdict)
        << "estimate (" << estimate.cast.u << ", " << estimate.cast.v << "), "
        << estimate.supporting << " of " << estimate.sampled << " near it";
    const AutoOutcome outcome = auto_outcome(estimate, 30);
    EXPECT_FALSE(outcome.accepted());
    EXPECT_EQ(outcome.line, auto_declined_text(scene.verdict));
    EXPECT_NE(outcome.line, "");
  }
  // Nothing of middling brightness: nothing to go by.
  const std::vector<uint8_t> black(size_t(SIDE) * SIDE * 3, 10);
  EXPECT_EQ(judge_estimate(estimate_cast(black.data(), SIDE, SIDE, 3)), AutoVerdict::NothingToGoBy);
}

}  // namespace
