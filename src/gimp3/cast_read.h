// SPDX-License-Identifier: GPL-3.0-or-later
// A drawable's cast, read from GIMP in the model's bytes: around a point,
// or estimated from the selection bounds. Shared by the finder procedures
// and the dialog's picker and Auto button.
#pragma once

#include <libgimp/gimp.h>

#include "color/neutral.h"

// The unclipped pixels in the square of `radius` around (x, y), drawable
// coordinates, cut to the drawable. The point must lie inside it.
CastSample sample_drawable(GimpDrawable* drawable, int x, int y, int radius);

// The estimate over the selection bounds (the whole drawable without a
// selection), from the estimate's grid rows alone: GIMP hands a plug-in
// whole tiles, and a 24 MP layer has thousands of them. *width and
// *height, when given, get the size of the area estimated (0 x 0 when the
// selection misses the drawable, and the estimate is empty).
CastEstimate estimate_drawable(GimpDrawable* drawable, int* width = nullptr, int* height = nullptr);
