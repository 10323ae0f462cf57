// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' own light arithmetic, apart from the library's: black-body
// chromaticities from a published table, sRGB's published matrix and
// curves, and the cast a light gives grey 128 on a camera balanced for
// daylight.
#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>

namespace light_reference {

// CIE 1960 (u, v) of the black body by reciprocal temperature (mired =
// 10^6 / K): A. R. Robertson, "Computation of correlated color temperature
// and distribution temperature", J. Opt. Soc. Am. 58 (1968) 1528-1535, the
// table of isotemperature lines as reproduced in Wyszecki and Stiles,
// Color Science (2nd ed., 1982).
struct LocusPoint {
  double mired, u, v;
};
inline constexpr LocusPoint ROBERTSON[] = {
    {0, 0.18006, 0.26352},   {10, 0.18066, 0.26589},  {20, 0.18133, 0.26846},
    {30, 0.18208, 0.27119},  {40, 0.18293, 0.27407},  {50, 0.18388, 0.27709},
    {60, 0.18494, 0.28021},  {70, 0.18611, 0.28342},  {80, 0.18740, 0.28668},
    {90, 0.18880, 0.28997},  {100, 0.19032, 0.29326}, {125, 0.19462, 0.30141},
    {150, 0.19962, 0.30921}, {175, 0.20525, 0.31647}, {200, 0.21142, 0.32312},
    {225, 0.21807, 0.32909}, {250, 0.22511, 0.33439}, {275, 0.23247, 0.33904},
    {300, 0.24010, 0.34308}, {325, 0.24792, 0.34655}, {350, 0.25591, 0.34951},
    {375, 0.26400, 0.35200}, {400, 0.27218, 0.35407}, {425, 0.28039, 0.35577},
    {450, 0.28863, 0.35714}, {475, 0.29685, 0.35823}, {500, 0.30505, 0.35907},
    {525, 0.31320, 0.35968}, {550, 0.32129, 0.36011}, {575, 0.32931, 0.36038},
    {600, 0.33724, 0.36051},
};

struct Xy {
  double x, y;
};

inline Xy xy_of_uv(double u, double v) {
  const double d = 2 * u - 8 * v + 4;
  return {3 * u / d, 2 * v / d};
}

// The black body at `kelvin`, straight between the table's rows (in
// mired); from 1667 K up.
inline Xy black_body(double kelvin) {
  const double mired = 1e6 / kelvin;
  const LocusPoint* upper =
      std::upper_bound(std::begin(ROBERTSON), std::end(ROBERTSON) - 1, mired,
                       [](double m, const LocusPoint& p) { return m < p.mired; });
  const LocusPoint& lower = upper[-1];
  const double f = (mired - lower.mired) / (upper->mired - lower.mired);
  return xy_of_uv(lower.u + f * (upper->u - lower.u), lower.v + f * (upper->v - lower.v));
}

// `duv` off the black body at `kelvin`, across the table's locus in
// (u, v): positive above it (toward green), negative below.
inline Xy off_black_body(double kelvin, double duv) {
  const double mired = 1e6 / kelvin, step = 5;
  const auto uv_at = [](double m) {
    const LocusPoint* upper =
        std::upper_bound(std::begin(ROBERTSON), std::end(ROBERTSON) - 1, m,
                         [](double x, const LocusPoint& p) { return x < p.mired; });
    const LocusPoint& lower = upper[-1];
    const double f = (m - lower.mired) / (upper->mired - lower.mired);
    return Xy{lower.u + f * (upper->u - lower.u), lower.v + f * (upper->v - lower.v)};
  };
  const Xy at = uv_at(mired), before = uv_at(mired - step), after = uv_at(mired + step);
  const double tu = after.x - before.x, tv = after.y - before.y, length = std::hypot(tu, tv);
  double nu = -tv / length, nv = tu / length;
  if (nv < 0) nu = -nu, nv = -nv;
  return xy_of_uv(at.x + duv * nu, at.y + duv * nv);
}

struct Rgb {
  double r, g, b;
};

// Linear sRGB of a chromaticity at Y = 1, by the matrix IEC 61966-2-1
// publishes (to four decimals).
inline Rgb white_of(const Xy& c) {
  const double X = c.x / c.y, Y = 1, Z = (1 - c.x - c.y) / c.y;
  return {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
          0.0557 * X - 0.2040 * Y + 1.0570 * Z};
}

inline double srgb_decode(double e) {
  return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4);
}
inline double srgb_encode(double l) {
  l = std::clamp(l, 0.0, 1.0);
  return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

// A level 0..255 under a light of linear white `factor`, on 0..255 again.
inline double lit_level(double level, double factor) {
  return 255 * srgb_encode(srgb_decode(level / 255) * factor);
}

struct Cast {
  double u, v;  // B - Y, R - Y with Rec. 601's luma
};

inline Cast cast_of_rgb(double r, double g, double b) {
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  return {b - y, r - y};
}

// What a light of chromaticity `c` makes of grey 128.
inline Cast grey_cast(const Xy& c) {
  const Rgb w = white_of(c);
  return cast_of_rgb(lit_level(128, w.r), lit_level(128, w.g), lit_level(128, w.b));
}

}  // namespace light_reference
