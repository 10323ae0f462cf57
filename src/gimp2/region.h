// The GIMP side of the colour code: pixel regions in, adjusted pixels out into
// the drawable's shadow tiles. Shared by the final render and the preview.
#pragma once

#include <libgimp/gimp.h>

#include "core/settings.h"

// A source region reading the whole drawable and a destination region
// writing its shadow tiles.
void init_regions(GimpDrawable* drawable, GimpPixelRgn* src, GimpPixelRgn* dst);

// Reads the rectangle from src, adjusts it and writes it to dst, printing the
// five trace lines of the rectangle.
void process_region(GimpPixelRgn* src, GimpPixelRgn* dst, int bpp, const TemperatureVals& settings,
                    gint x, gint y, gint w, gint h);

// Adjusts the selection bounds of the drawable and merges the result as one
// undo step.
void render_drawable(GimpDrawable* drawable, const TemperatureVals& settings);
