// SPDX-License-Identifier: GPL-3.0-or-later
// The setting that removes a cast, found the slow way: every temperature
// k / 100 and angle 1..89, by the formula of the model's shift with the
// search's own trigonometry; ties go to the smaller |k|, then to the angle
// nearest `current`. What the tests hold the plug-ins' finders to.
#pragma once

#include <cmath>
#include <cstdlib>

struct Searched {
  int hundredths = 0;
  int angle = 0;
  double left = 0;  // the size of the cast that remains
};

inline Searched brute_force(double u0, double v0, int current) {
  Searched best{0, 0, -1};
  for (int angle = 1; angle <= 89; ++angle) {
    const long double theta = angle * 3.14159265358979323846L / 180;
    for (int k = -100; k <= 100; ++k) {
      const long double t = k / 100.0L;
      const double left = static_cast<double>(
          std::hypot(u0 - 50 * t * std::cos(theta), v0 + 50 * t * std::sin(theta)));
      const double tie = 1e-9 * (1 + std::hypot(u0, v0));
      const bool better = best.left < 0 || left < best.left - tie ||
                          (left <= best.left + tie &&
                           (std::abs(k) < std::abs(best.hundredths) ||
                            (std::abs(k) == std::abs(best.hundredths) &&
                             std::abs(angle - current) < std::abs(best.angle - current))));
      if (better) best = {k, angle, left};
    }
  }
  return best;
}
