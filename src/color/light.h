// SPDX-License-Identifier: GPL-3.0-or-later
// Light in kelvin: the cast that a light of a colour temperature gives a
// grey when the camera was balanced for daylight, and the setting that
// removes it.
//
// The light's white is the black body (Planckian radiator) of that
// temperature in CIE 1931 2-degree chromaticities, by Kim et al.'s cubic
// spline fit of the locus (Kim, Lee, Kim, Hong and Yoo, "Design of advanced
// color temperature control system for HDTV applications", J. Korean
// Physical Society 41, 2002), valid from 1667 K to 25000 K. It becomes
// linear sRGB with its luminance Y kept at 1, through the matrix that
// sRGB's primaries and white (IEC 61966-2-1: D65, x = 0.3127, y = 0.3290)
// define, so daylight is (1, 1, 1). A camera records the light as that
// white multiplied into every linear value: grey R'G'B' = (128, 128, 128)
// decoded, multiplied and encoded as sRGB again, and the cast is that
// pixel's (B - Y, R - Y) with the model's luma weights, on 0..255.
#pragma once

#include "color/neutral.h"

// Daylight, as the camera's own setting and the default of both
// temperatures: sRGB's white D65 itself, which gives no cast. (A black body
// of 6500 K is slightly magenta beside it.)
constexpr double DAYLIGHT = 0;

// The temperatures the fit covers; others are taken as the nearer end.
constexpr double LIGHT_KELVIN_MIN = 1667;
constexpr double LIGHT_KELVIN_MAX = 25000;

// CIE 1931 chromaticity of the black body at `kelvin`, by the fit.
struct Chromaticity {
  double x = 0, y = 0;
};
Chromaticity planckian_chromaticity(double kelvin);

// The chromaticity `duv` away from the black body at `kelvin`, across the
// locus in CIE 1960 (u, v) as lamp makers measure a tint: positive above
// the locus, toward green; negative below it, toward magenta.
Chromaticity off_black_body(double kelvin, double duv);

struct LinearRgb {
  double r = 1, g = 1, b = 1;
};

// The light's white in linear sRGB with Y = 1; DAYLIGHT gives (1, 1, 1).
LinearRgb light_white(double kelvin);

// What a light of `kelvin` makes of grey 128 on a camera balanced for
// daylight, as (B - Y, R - Y) in levels: warm lights give u < 0, v > 0.
Cast light_cast(double kelvin);

// The same for a light of CIE 1931 chromaticity (x, y) off the black-body
// line: a fluorescent lamp, an LED.
Cast chromaticity_cast(double x, double y);

// The other way: the chromaticity of the light that gives grey 128 this
// cast (channels the cast pushes past 0 or 255 are taken as clipped).
Chromaticity cast_chromaticity(const Cast& cast);

// The cast to remove so that a photo taken under `kelvin` looks as if taken
// under `intended`: the first light's cast minus the second's.
Cast light_correction(double kelvin, double intended = DAYLIGHT);

// The setting that removes light_correction(kelvin, intended), by the
// picker's nearest-setting search, with the cast it leaves (a shell passes
// light_correction and this setting to remaining_cast_text for its line).
NeutralSetting light_setting(double kelvin, double intended, int current_angle);
