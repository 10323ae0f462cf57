// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/light_line.h"

#include <cmath>
#include <vector>

#include "color/light.h"

namespace {

// The line as points one mired (10^6 / K) apart: the casts change little
// enough between them (under 0.6 level) that the polyline stands for the
// curve well within a tenth of a level.
struct LinePoint {
  double kelvin;
  Cast cast;
};

std::vector<LinePoint> make_line() {
  std::vector<LinePoint> line;
  const int bluest = static_cast<int>(std::ceil(1e6 / LIGHT_KELVIN_MAX));
  const int warmest = static_cast<int>(std::floor(1e6 / LIGHT_KELVIN_MIN));
  for (int mired = bluest; mired <= warmest; ++mired) {
    const double kelvin = 1e6 / mired;
    line.push_back({kelvin, light_cast(kelvin)});
  }
  return line;
}

const std::vector<LinePoint>& light_line() {
  static const std::vector<LinePoint> line = make_line();
  return line;
}

// Green is where both colour differences fall: (-1, -1) in (B - Y, R - Y).
bool toward_green(double u, double v) { return -u - v > 0; }

}  // namespace

LightLineDistance distance_from_light_line(const Cast& cast) {
  const std::vector<LinePoint>& line = light_line();
  LightLineDistance nearest;
  nearest.levels = -1;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Cast& a = line[i].cast;
    const Cast& b = line[i + 1].cast;
    const double du = b.u - a.u, dv = b.v - a.v;
    const double length2 = du * du + dv * dv;
    double along = length2 > 0 ? ((cast.u - a.u) * du + (cast.v - a.v) * dv) / length2 : 0;
    along = along < 0 ? 0 : along > 1 ? 1 : along;
    const double pu = a.u + along * du, pv = a.v + along * dv;
    const double levels = std::hypot(cast.u - pu, cast.v - pv);
    if (nearest.levels >= 0 && levels >= nearest.levels) continue;
    // The side: which way the cast lies across the segment, against the
    // segment's own normal that points toward green.
    double nu = -dv, nv = du;
    if (!toward_green(nu, nv)) nu = -nu, nv = -nv;
    nearest.levels = levels;
    nearest.greener = (cast.u - pu) * nu + (cast.v - pv) * nv > 0;
    nearest.kelvin = line[i].kelvin + along * (line[i + 1].kelvin - line[i].kelvin);
  }
  return nearest;
}
