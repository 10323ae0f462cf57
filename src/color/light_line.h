// SPDX-License-Identifier: GPL-3.0-or-later
// The light line: the black bodies from 1667 K to 25000 K whose casts
// (light_cast) a light can give a photo on a camera balanced for daylight,
// and how far a cast lies across it. Along the line lie the casts of
// lights; just across it, toward green or magenta, those of lamps off the
// black-body locus (fluorescent, LED), measured as lamp makers measure a
// tint: Duv, the distance from the locus in CIE 1960 (u, v); further out,
// a scene's own colours.
#pragma once

#include "color/neutral.h"

struct LightLineDistance {
  // The light's tint: the cast's chromaticity (cast_chromaticity) from the
  // locus, positive above it (toward green), negative below (magenta).
  double duv = 0;
  // The correlated colour temperature: the black body nearest in (u, v),
  // the end of the line for chromaticities beyond it.
  double kelvin = 0;
  // How far the cast lies from that black body's cast, in levels.
  double levels = 0;
};

LightLineDistance distance_from_light_line(const Cast& cast);
