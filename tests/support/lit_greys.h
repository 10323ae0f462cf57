// SPDX-License-Identifier: GPL-3.0-or-later
// Greys as a camera balanced for daylight records them under a black body's
// light, by the tests' own arithmetic (light_reference.h): each level
// decoded from sRGB, multiplied by the light's linear white and encoded to
// 8 bits again. The casts the Light rows, the light procedure and Auto are
// tested on.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "light_reference.h"

namespace lit_greys {

using Rgb8 = std::array<unsigned char, 3>;

// Daylight, sRGB's own white: the camera's setting, no cast.
constexpr double DAYLIGHT = 0;

inline light_reference::Rgb white_of_light(double kelvin) {
  if (kelvin == DAYLIGHT) return {1, 1, 1};
  return light_reference::white_of(light_reference::black_body(kelvin));
}

inline unsigned char lit_byte(double level, double factor) {
  return static_cast<unsigned char>(std::lround(light_reference::lit_level(level, factor)));
}

inline Rgb8 lit_grey(int level, double kelvin) {
  const light_reference::Rgb w = white_of_light(kelvin);
  return {lit_byte(level, w.r), lit_byte(level, w.g), lit_byte(level, w.b)};
}

// The cast a grey of `level` takes under the light before it is rounded to
// bytes: what the light does, apart from what 8 bits make of it.
inline light_reference::Cast exact_cast(int level, double kelvin) {
  const light_reference::Rgb w = white_of_light(kelvin);
  return light_reference::cast_of_rgb(light_reference::lit_level(level, w.r),
                                      light_reference::lit_level(level, w.g),
                                      light_reference::lit_level(level, w.b));
}

inline light_reference::Cast cast_of(const Rgb8& p) {
  return light_reference::cast_of_rgb(p[0], p[1], p[2]);
}

// How far apart two casts are, in levels.
inline double cast_distance(const light_reference::Cast& a, const light_reference::Cast& b) {
  return std::hypot(a.u - b.u, a.v - b.v);
}

// The greys of the charts: 100 to 170, with the model's own 128 among them.
inline const std::vector<int>& chart_levels() {
  static const std::vector<int> levels = {100, 110, 120, 128, 140, 150, 160, 170};
  return levels;
}

}  // namespace lit_greys
