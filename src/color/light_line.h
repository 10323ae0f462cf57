// SPDX-License-Identifier: GPL-3.0-or-later
// The light line: the casts of every black-body light from 1667 K to
// 25000 K on a camera balanced for daylight (light_cast), and how far a
// cast lies from it. Along the line lie the casts a light can cause; across
// it, toward green or magenta, lie those of lamps off the black-body line
// (fluorescent, LED) and, further out, a scene's own colours.
#pragma once

#include "color/neutral.h"

struct LightLineDistance {
  double levels = 0;     // from the nearest point of the line
  bool greener = false;  // on the green side of the line (else magenta)
  double kelvin = 0;     // the light whose cast is that nearest point
};

LightLineDistance distance_from_light_line(const Cast& cast);
