// SPDX-License-Identifier: GPL-3.0-or-later
// A drawable's cast, from its own pixels: at a neutral point, and estimated
// over a rectangle. Shared by the finder procedures and the dialog.
#pragma once

#include <libgimp/gimp.h>

#include "color/neutral.h"
#include "gimp2/precision.h"
#include "shell/bands.h"

// The cast is defined on 8-bit values: an image above 8 bits (`precision`
// set; nullptr for an 8-bit one) is read as its 8-bit R'G'B' copy, the
// pixels its conversion to 8 bits would have, so both give the same setting.

// The mean cast of the unclipped pixels in the square of `radius` around
// (x, y), a point inside the drawable; the square is cut to the drawable.
CastSample sample_drawable_cast(GimpDrawable* drawable, const HighPrecision* precision, int x,
                                int y, int radius);

// estimate_cast over `rect`, from the rows it looks at alone.
CastEstimate estimate_drawable_cast(GimpDrawable* drawable, const HighPrecision* precision,
                                    const PixelRect& rect);

// The selection bounds within the drawable (all of it without a selection);
// false when the selection misses the drawable.
bool selection_rect(gint32 drawable_id, PixelRect* rect);
