// SPDX-License-Identifier: GPL-3.0-or-later
// What the finders should answer, worked out the long way: the mean cast
// of a square of pixels, and the setting that leaves the least of it found
// by trying every temperature in hundredths at every angle.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "color/transform.h"

struct ExpectedCast {
  double u = 0, v = 0;  // B - Y, R - Y
  long pixels = 0;      // unclipped pixels averaged
};

// Over the square of `radius` around (x, y), cut to the image; pixels with
// a channel at 0 or 255 are left out.
inline ExpectedCast mean_cast(const std::vector<unsigned char>& bytes, int width, int height,
                              int bpp, int x, int y, int radius) {
  ExpectedCast mean;
  for (int row = std::max(0, y - radius); row <= std::min(height - 1, y + radius); ++row)
    for (int column = std::max(0, x - radius); column <= std::min(width - 1, x + radius);
         ++column) {
      const unsigned char* p = &bytes[(static_cast<size_t>(row) * width + column) * bpp];
      if (std::min({p[0], p[1], p[2]}) == 0 || std::max({p[0], p[1], p[2]}) == 255) continue;
      const double luma = KR * p[0] + KG * p[1] + KB * p[2];
      mean.u += p[2] - luma;
      mean.v += p[0] - luma;
      ++mean.pixels;
    }
  if (mean.pixels) mean.u /= static_cast<double>(mean.pixels), mean.v /= mean.pixels;
  return mean;
}

struct ExpectedSetting {
  int hundredths = 0;
  int angle = 0;
  double remaining_u = 0, remaining_v = 0;
  double temperature() const { return hundredths / 100.0; }
  double left() const { return std::hypot(remaining_u, remaining_v); }  // the cast's size
};

// Every temperature -1.00 .. 1.00 at every angle 1 .. 89: the one that
// leaves the smallest cast; of equals, the smaller temperature, then the
// angle nearest `current_angle`.
inline ExpectedSetting brute_force_setting(double u, double v, int current_angle) {
  ExpectedSetting best;
  double best_size = -1;
  const double tie = 1e-9 * (1 + std::hypot(u, v));
  for (int angle = 1; angle <= 89; ++angle) {
    const double radians = angle * 3.14159265358979323846 / 180;
    for (int hundredths = -100; hundredths <= 100; ++hundredths) {
      const double shift = 50.0 * hundredths / 100.0;
      const double ru = u - shift * std::cos(radians), rv = v + shift * std::sin(radians);
      const double size = std::hypot(ru, rv);
      bool better = best_size < 0 || size < best_size - tie;
      if (!better && size <= best_size + tie) {
        const int shorter = std::abs(hundredths) - std::abs(best.hundredths);
        better = shorter < 0 || (shorter == 0 && std::abs(angle - current_angle) <
                                                     std::abs(best.angle - current_angle));
      }
      if (better) {
        best = {hundredths, angle, ru, rv};
        best_size = size;
      }
    }
  }
  return best;
}
