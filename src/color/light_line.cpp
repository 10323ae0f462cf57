// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/light_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "color/light.h"

namespace {

struct Uv {
  double u, v;
};

Uv uv_of(const Chromaticity& c) {
  const double d = -2 * c.x + 12 * c.y + 3;
  return {4 * c.x / d, 6 * c.y / d};
}

// The locus as points one mired (10^6 / K) apart: the polyline lies within
// 2e-6 of the curve in (u, v), far inside any tint that matters.
struct LocusPoint {
  double kelvin;
  Uv uv;
};

std::vector<LocusPoint> make_locus() {
  std::vector<LocusPoint> locus;
  const int bluest = static_cast<int>(std::ceil(1e6 / LIGHT_KELVIN_MAX));
  const int warmest = static_cast<int>(std::floor(1e6 / LIGHT_KELVIN_MIN));
  for (int mired = bluest; mired <= warmest; ++mired) {
    const double kelvin = 1e6 / mired;
    locus.push_back({kelvin, uv_of(planckian_chromaticity(kelvin))});
  }
  return locus;
}

const std::vector<LocusPoint>& locus() {
  static const std::vector<LocusPoint> points = make_locus();
  return points;
}

}  // namespace

LightLineDistance distance_from_light_line(const Cast& cast) {
  const Uv at = uv_of(cast_chromaticity(cast));
  const std::vector<LocusPoint>& points = locus();
  LightLineDistance nearest;
  double nearest_distance = -1;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Uv &a = points[i].uv, &b = points[i + 1].uv;
    const double du = b.u - a.u, dv = b.v - a.v;
    const double along =
        std::clamp(((at.u - a.u) * du + (at.v - a.v) * dv) / (du * du + dv * dv), 0.0, 1.0);
    const double pu = a.u + along * du, pv = a.v + along * dv;
    const double distance = std::hypot(at.u - pu, at.v - pv);
    if (nearest_distance >= 0 && distance >= nearest_distance) continue;
    nearest_distance = distance;
    // Warmer is further along the locus, which runs toward larger u: above
    // it lies to the left of that direction.
    const bool above = du * (at.v - pv) - dv * (at.u - pu) > 0;
    nearest.duv = above ? distance : -distance;
    nearest.kelvin = points[i].kelvin + along * (points[i + 1].kelvin - points[i].kelvin);
  }
  const Cast light = light_cast(nearest.kelvin);
  nearest.levels = std::hypot(cast.u - light.u, cast.v - light.v);
  return nearest;
}
