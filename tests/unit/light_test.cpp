// SPDX-License-Identifier: GPL-3.0-or-later
// Light in kelvin against published chromaticities of the black body, the
// setting for a light on a grey chart lit by it, and the words for what a
// light's setting cannot reach.
#include "color/light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "color/transform.h"
#include "light_reference.h"
#include "shell/light_sources.h"
#include "shell/remaining_cast.h"

namespace {

namespace ref = light_reference;

TEST(Light, CastMatchesPublishedChromaticitiesOfTheBlackBody) {
  struct Case {
    const char* source;
    double kelvin;
    ref::Xy xy;
  };
  std::vector<Case> cases;
  // Robertson's table (tests/support/light_reference.h), at its own rows
  // from 25000 K to 1739 K.
  for (double mired : {40, 60, 100, 150, 200, 250, 300, 350, 400, 500, 575}) {
    for (const ref::LocusPoint& p : ref::ROBERTSON)
      if (p.mired == mired)
        cases.push_back({"Robertson 1968", 1e6 / mired, ref::xy_of_uv(p.u, p.v)});
  }
  // CIE 15:2004: standard illuminant A, a black body at 2856 K.
  cases.push_back({"CIE illuminant A", 2856, {0.44757, 0.40745}});
  ASSERT_EQ(cases.size(), 12u);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " at " << c.kelvin << " K");
    const ref::Cast expected = ref::grey_cast(c.xy);
    const Cast got = light_cast(c.kelvin);
    // The tables give four or five decimals and the fit differs from them
    // by up to 6e-4 in x or y, which moves the cast by at most 0.4 level.
    EXPECT_NEAR(got.u, expected.u, 0.5);
    EXPECT_NEAR(got.v, expected.v, 0.5);
  }
  // Daylight is sRGB's white itself: no cast, by either route.
  const Cast daylight = light_cast(DAYLIGHT);
  EXPECT_EQ(daylight.u, 0);
  EXPECT_EQ(daylight.v, 0);
  const ref::Cast d65 = ref::grey_cast({0.3127, 0.3290});
  EXPECT_NEAR(d65.u, 0, 0.05);
  EXPECT_NEAR(d65.v, 0, 0.05);
  const Cast d65_by_chromaticity = chromaticity_cast(0.3127, 0.3290);
  EXPECT_NEAR(d65_by_chromaticity.u, 0, 1e-9);
  EXPECT_NEAR(d65_by_chromaticity.v, 0, 1e-9);
  // A black body of 6500 K is not daylight: slightly magenta beside it.
  const ref::Cast bb6500 = ref::grey_cast(ref::black_body(6500));
  EXPECT_GT(bb6500.u, 1);
  EXPECT_GT(bb6500.v, 1);
}

TEST(Light, ACastLeadsBackToItsLightsChromaticity) {
  // Black bodies from the published table and CIE 15's fluorescent lamps
  // F2, F5 and F11, whose casts clip no channel.
  std::vector<ref::Xy> lights = {{0.37208, 0.37529}, {0.31379, 0.34531}, {0.38052, 0.37713}};
  for (double mired : {40, 100, 200, 300, 400, 500}) lights.push_back(ref::black_body(1e6 / mired));
  for (const ref::Xy& light : lights) {
    SCOPED_TRACE(testing::Message() << "x " << light.x << ", y " << light.y);
    const Chromaticity back = cast_chromaticity(chromaticity_cast(light.x, light.y));
    EXPECT_NEAR(back.x, light.x, 1e-5);
    EXPECT_NEAR(back.y, light.y, 1e-5);
  }
}

TEST(Light, CorrectionIsTheFirstLightsCastLessTheIntendedOnes) {
  const struct {
    double kelvin, intended;
  } cases[] = {{3200, 5000}, {9000, 6500}, {2856, 2856}, {4000, DAYLIGHT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kelvin << " K as " << c.intended << " K");
    const ref::Xy intended =
        c.intended == DAYLIGHT ? ref::Xy{0.3127, 0.3290} : ref::black_body(c.intended);
    const ref::Cast first = ref::grey_cast(ref::black_body(c.kelvin));
    const ref::Cast second = ref::grey_cast(intended);
    const Cast got = light_correction(c.kelvin, c.intended);
    EXPECT_NEAR(got.u, first.u - second.u, 0.7);
    EXPECT_NEAR(got.v, first.v - second.v, 0.7);
    // Its setting is the picker's for that cast.
    const NeutralSetting setting = light_setting(c.kelvin, c.intended, 30);
    const NeutralSetting picked = setting_for_cast(got, 30);
    EXPECT_EQ(setting.temperature, picked.temperature);
    EXPECT_EQ(setting.angle, picked.angle);
  }
}

// Greys 100 to 170 lit by a black body of K (the tests' own), then adjusted
// by the setting for K: the mean cast left on them over the mean cast the
// light gave them.
double share_left_on_greys(double kelvin) {
  const ref::Rgb white = ref::white_of(ref::black_body(kelvin));
  const NeutralSetting setting = light_setting(kelvin, DAYLIGHT, 30);
  const ChromaShift shift = make_chroma_shift(setting.angle);
  double before = 0, after = 0;
  for (int grey = 100; grey <= 170; ++grey) {
    const uint8_t lit[3] = {static_cast<uint8_t>(std::lround(ref::lit_level(grey, white.r))),
                            static_cast<uint8_t>(std::lround(ref::lit_level(grey, white.g))),
                            static_cast<uint8_t>(std::lround(ref::lit_level(grey, white.b)))};
    uint8_t out[3];
    transform_pixel(lit, out, shift, setting.temperature, 0);
    const ref::Cast cast = ref::cast_of_rgb(lit[0], lit[1], lit[2]);
    const ref::Cast left = ref::cast_of_rgb(out[0], out[1], out[2]);
    before += std::hypot(cast.u, cast.v);
    after += std::hypot(left.u, left.v);
  }
  return after / before;
}

TEST(Light, SettingForALightLeavesAtMostAQuarterOfItsCastOnAGreyChart) {
  // Below 3300 K the model's range, and near 6500 K the black body's
  // magenta, leave more.
  for (const auto& range : {std::pair{3300, 6200}, std::pair{7000, 16000}})
    for (int kelvin = range.first; kelvin <= range.second; kelvin += 100) {
      const double share = share_left_on_greys(kelvin);
      if (kelvin % 1000 == 0 || kelvin == 3300 || kelvin == 6200)
        std::printf("%5d K: %.3f of the cast left on the greys\n", kelvin, share);
      EXPECT_LE(share, 0.25) << kelvin << " K";
    }
}

TEST(Light, TheLineSaysWhatALightsSettingCannotReach) {
  const struct {
    double kelvin;
    const char* says;  // "" for nothing left
  } cases[] = {
      // Tungsten, 76 levels of yellow on grey 128, beyond the 50 the model moves.
      {2856, "the temperature cannot go further"},
      // A 6500 K black body beside D65: a magenta no angle reaches.
      {6500, "a magenta cast of 2 levels remains: the angle cannot reach it"},
      {4500, ""},
      {DAYLIGHT, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kelvin << " K");
    const NeutralSetting setting = light_setting(c.kelvin, DAYLIGHT, 30);
    const std::string line = remaining_cast_text(light_correction(c.kelvin), setting);
    if (*c.says)
      EXPECT_NE(line.find(c.says), std::string::npos) << line;
    else
      EXPECT_EQ(line, "");
  }
  // Daylight under a daylight setting changes nothing.
  const NeutralSetting none = light_setting(DAYLIGHT, DAYLIGHT, 42);
  EXPECT_EQ(none.temperature, 0);
  EXPECT_EQ(none.angle, 42);
}

TEST(Light, TheUsualSourcesRunFromWarmToCoolWithinTheFit) {
  double previous = 0;
  for (const LightSource& source : LIGHT_SOURCES) {
    SCOPED_TRACE(source.name);
    EXPECT_NE(std::string(source.name), "");
    // D65 lies at 6504 K on the daylight line.
    const double kelvin = source.kelvin == DAYLIGHT ? 6504 : source.kelvin;
    EXPECT_GE(kelvin, LIGHT_KELVIN_MIN);
    EXPECT_LE(kelvin, LIGHT_KELVIN_MAX);
    EXPECT_GT(kelvin, previous);
    previous = kelvin;
  }
}

}  // namespace
