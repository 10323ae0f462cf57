// SPDX-License-Identifier: GPL-3.0-or-later
// What the plug-in should make of a pixel of an image above 8 bits, worked
// out here in long double from the model's formulas, step by step, and from
// the sRGB curve that GIMP's babl converts linear images with; never from
// the library's code.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/settings.h"

using Long = long double;

// sRGB's curve, linear light to non-linear and back, extended below 0 and
// above 1 as babl extends it (its straight part below, its power above).
inline Long to_non_linear(Long v) {
  return v <= 0.0031308L ? 12.92L * v : 1.055L * std::pow(v, 1 / 2.4L) - 0.055L;
}
inline Long to_linear(Long v) {
  return v <= 0.04045L ? v / 12.92L : std::pow((v + 0.055L) / 1.055L, 2.4L);
}

// One R'G'B' pixel on the 0..1 scale: luma from the three weights, the two
// differences, the shift of 50 t along the angle and the exposure on the
// model's 0..255 scale divided by 255, then red and blue (clamped to 0..1
// where the image holds integers), green solved from the luma after them
// (clamped likewise).
inline void expected_non_linear(const TemperatureVals& s, const Long in[3], bool clamped,
                                Long out[3]) {
  const Long kr = 0.299L, kg = 0.587L, kb = 0.114L;
  const Long angle = Long(s.angle) * 3.14159265358979323846264338L / 180;
  const Long y = kr * in[0] + kg * in[1] + kb * in[2];
  Long u = in[2] - y;
  Long v = in[0] - y;
  u -= 50 * Long(s.temperature) * std::cos(angle) / 255;
  v += 50 * Long(s.temperature) * std::sin(angle) / 255;
  const Long luma = y + Long(s.exposure) / 255;
  const auto clamp = [clamped](Long x) { return clamped ? std::clamp(x, 0.0L, 1.0L) : x; };
  out[0] = clamp(v + luma);
  out[2] = clamp(u + luma);
  out[1] = clamp((luma - kr * out[0] - kb * out[2]) / kg);
}

// The same for a pixel of the image's own encoding: a linear one goes
// through the curve both ways.
inline void expected_pixel(const TemperatureVals& s, const Long in[3], bool linear, bool clamped,
                           Long out[3]) {
  Long values[3];
  for (int c = 0; c < 3; ++c) values[c] = linear ? to_non_linear(in[c]) : in[c];
  expected_non_linear(s, values, clamped, out);
  if (linear)
    for (int c = 0; c < 3; ++c) out[c] = to_linear(out[c]);
}
