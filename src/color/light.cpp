// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/light.h"

#include <algorithm>
#include <cmath>

#include "color/transform.h"

// Kim et al. 2002: x as a cubic in 1/T, then y as a cubic in x, each in
// pieces.
Chromaticity planckian_chromaticity(double kelvin) {
  const double t = std::clamp(kelvin, LIGHT_KELVIN_MIN, LIGHT_KELVIN_MAX);
  const double i1 = 1e3 / t, i2 = i1 * i1, i3 = i2 * i1;  // in thousands of kelvin
  const double x = t <= 4000 ? -0.2661239 * i3 - 0.2343589 * i2 + 0.8776956 * i1 + 0.179910
                             : -3.0258469 * i3 + 2.1070379 * i2 + 0.2226347 * i1 + 0.240390;
  const double x2 = x * x, x3 = x2 * x;
  double y;
  if (t <= 2222)
    y = -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683;
  else if (t <= 4000)
    y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
  else
    y = 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
  return {x, y};
}

Chromaticity off_black_body(double kelvin, double duv) {
  const auto uv_of = [](const Chromaticity& c) {
    const double d = -2 * c.x + 12 * c.y + 3;
    return Chromaticity{4 * c.x / d, 6 * c.y / d};
  };
  // The locus's direction from a step of a thousandth in temperature.
  const double t = std::clamp(kelvin, LIGHT_KELVIN_MIN, LIGHT_KELVIN_MAX / 1.001);
  const Chromaticity at = uv_of(planckian_chromaticity(t));
  const Chromaticity next = uv_of(planckian_chromaticity(t * 1.001));
  const double du = next.x - at.x, dv = next.y - at.y, length = std::hypot(du, dv);
  // Its normal toward larger v: above the locus.
  double nu = -dv / length, nv = du / length;
  if (nv < 0) nu = -nu, nv = -nv;
  const double u = at.x + duv * nu, v = at.y + duv * nv, d = 2 * u - 8 * v + 4;
  return {3 * u / d, 2 * v / d};
}

namespace {

struct Vector3 {
  double a, b, c;
};

struct Matrix3 {
  Vector3 row[3];
};

// XYZ at Y = 1 of a chromaticity.
constexpr Vector3 xyz_of(const Chromaticity& xy) {
  return {xy.x / xy.y, 1, (1 - xy.x - xy.y) / xy.y};
}

constexpr double determinant(const Matrix3& m) {
  const Vector3 &p = m.row[0], &q = m.row[1], &r = m.row[2];
  return p.a * (q.b * r.c - q.c * r.b) - p.b * (q.a * r.c - q.c * r.a) +
         p.c * (q.a * r.b - q.b * r.a);
}

constexpr Matrix3 inverse(const Matrix3& m) {
  const Vector3 &p = m.row[0], &q = m.row[1], &r = m.row[2];
  const double d = determinant(m);
  return {
      {{(q.b * r.c - q.c * r.b) / d, (p.c * r.b - p.b * r.c) / d, (p.b * q.c - p.c * q.b) / d},
       {(q.c * r.a - q.a * r.c) / d, (p.a * r.c - p.c * r.a) / d, (p.c * q.a - p.a * q.c) / d},
       {(q.a * r.b - q.b * r.a) / d, (p.b * r.a - p.a * r.b) / d, (p.a * q.b - p.b * q.a) / d}}};
}

constexpr Vector3 times(const Matrix3& m, const Vector3& v) {
  const auto dot = [](const Vector3& r, const Vector3& w) {
    return r.a * w.a + r.b * w.b + r.c * w.c;
  };
  return {dot(m.row[0], v), dot(m.row[1], v), dot(m.row[2], v)};
}

// linear sRGB from XYZ: the primaries' XYZ (at Y = 1) are the columns of
// the inverse, each scaled so that they add up to the white's XYZ.
constexpr Matrix3 srgb_from_xyz() {
  const Vector3 r = xyz_of({0.64, 0.33}), g = xyz_of({0.30, 0.60}), b = xyz_of({0.15, 0.06});
  const Matrix3 primaries = {{{r.a, g.a, b.a}, {r.b, g.b, b.b}, {r.c, g.c, b.c}}};
  const Vector3 s = times(inverse(primaries), xyz_of({0.3127, 0.3290}));
  return inverse({{{s.a * r.a, s.b * g.a, s.c * b.a},
                   {s.a * r.b, s.b * g.b, s.c * b.b},
                   {s.a * r.c, s.b * g.c, s.c * b.c}}});
}

constexpr Matrix3 SRGB_FROM_XYZ = srgb_from_xyz();
constexpr Matrix3 XYZ_FROM_SRGB = inverse(SRGB_FROM_XYZ);

double decode(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double encode(double linear) {
  if (linear <= 0) return 0;
  if (linear >= 1) return 1;  // as the camera clips
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

constexpr double GREY = 128;
constexpr double FULL = 255;

LinearRgb white_of(const Chromaticity& xy) {
  const Vector3 rgb = times(SRGB_FROM_XYZ, xyz_of(xy));
  return {rgb.a, rgb.b, rgb.c};
}

// Grey 128 as a camera records it under a light of linear white `white`,
// on 0..255.
Vector3 lit_grey(const LinearRgb& white) {
  const double grey = decode(GREY / FULL);
  return {FULL * encode(grey * white.r), FULL * encode(grey * white.g),
          FULL * encode(grey * white.b)};
}

double luma_of(const Vector3& rgb) { return KR * rgb.a + KG * rgb.b + KB * rgb.c; }

Cast cast_of(const LinearRgb& white) {
  const Vector3 pixel = lit_grey(white);
  const double y = luma_of(pixel);
  return {pixel.c - y, pixel.a - y};
}

// The pixel of luma `luma` with colour differences `cast`, decoded and
// divided by grey 128's linear value: the light's white, were its cast on
// grey 128 that.
Vector3 white_for(const Cast& cast, double luma) {
  const double r = luma + cast.v, b = luma + cast.u, g = (luma - KR * r - KB * b) / KG;
  const double grey = decode(GREY / FULL);
  const auto linear = [&](double level) {
    return decode(std::clamp(level / FULL, 0.0, 1.0)) / grey;
  };
  return {linear(r), linear(g), linear(b)};
}

}  // namespace

Chromaticity cast_chromaticity(const Cast& cast) {
  // A light keeps grey's luminance, not the model's luma of the encoded
  // pixel, so the pixel's luma is not known beforehand: start from 128 and
  // take the luma of grey under the light found, four times over, which
  // recovers a light's own chromaticity within 1e-5 wherever no channel
  // clips.
  double luma = GREY;
  Chromaticity xy{};
  for (int round = 0; round < 4; ++round) {
    const Vector3 xyz = times(XYZ_FROM_SRGB, white_for(cast, luma));
    const double sum = xyz.a + xyz.b + xyz.c;
    if (!(sum > 0)) break;
    xy = {xyz.a / sum, xyz.b / sum};
    luma = luma_of(lit_grey(white_of(xy)));
  }
  return xy;
}

LinearRgb light_white(double kelvin) {
  if (!(kelvin > 0)) return {};  // DAYLIGHT, and nothing that is not a temperature
  return white_of(planckian_chromaticity(kelvin));
}

Cast light_cast(double kelvin) {
  if (!(kelvin > 0)) return {};
  return cast_of(light_white(kelvin));
}

Cast chromaticity_cast(double x, double y) { return cast_of(white_of({x, y})); }

Cast light_correction(double kelvin, double intended) {
  const Cast first = light_cast(kelvin), second = light_cast(intended);
  return {first.u - second.u, first.v - second.v};
}

NeutralSetting light_setting(double kelvin, double intended, int current_angle) {
  return setting_for_cast(light_correction(kelvin, intended), current_angle);
}
