// SPDX-License-Identifier: GPL-3.0-or-later
// The render and the preview of an image above 8 bits: its pixels through
// libgimp's GeglBuffer calls at the image's precision (gimp2/precision.h),
// adjusted by the model's precise form, in the same bands, with the same
// progress and trace as the tile path (gimp2/region.h).
#pragma once

#include <libgimp/gimp.h>

#include <vector>

#include "core/settings.h"
#include "gimp2/precision.h"
#include "shell/bands.h"

// Adjusts the selection bounds band by band into the drawable's shadow
// buffer and merges it as one undo step; prints the trace with the channel
// count (3 or 4), whatever the bytes per pixel.
void render_buffer(gint32 drawable_id, const HighPrecision& precision,
                   const TemperatureVals& settings);

// `rect` adjusted at the image's precision and converted to the display
// format (8-bit R'G'B'(A), rows of rect.width pixels), for the preview to
// draw; prints the trace as the tile path's preview does. The drawable is
// left alone.
std::vector<guchar> adjusted_for_display(gint32 drawable_id, const HighPrecision& precision,
                                         const TemperatureVals& settings, const PixelRect& rect);

// Rows of the drawable as 8-bit R'G'B'(A) in its space, for the finders:
// columns x .. x + width - 1 of each of `rows`, packed in that order.
void read_display_rows(gint32 drawable_id, const HighPrecision& precision, int x, int width,
                       const std::vector<int>& rows, guchar* out);
