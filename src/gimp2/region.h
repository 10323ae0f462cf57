// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP side of the colour code: pixel regions in, adjusted pixels out into
// the drawable's shadow tiles. Shared by the final render and the preview.
#pragma once

#include <libgimp/gimp.h>

#include <cstddef>
#include <vector>

#include "core/settings.h"
#include "shell/bands.h"

// A source region reading the whole drawable and a destination region
// writing its shadow tiles.
void init_regions(GimpDrawable* drawable, GimpPixelRgn* src, GimpPixelRgn* dst);

// Reads the rectangle from src, adjusts it and writes it to dst, printing the
// five trace lines of the rectangle. The pixel work runs on the process's
// worker pool (QUORVANT_THREADS); every libgimp call stays on this thread.
void process_region(GimpPixelRgn* src, GimpPixelRgn* dst, int bpp, const TemperatureVals& settings,
                    gint x, gint y, gint w, gint h);

// Adjusts the selection bounds of the drawable and merges the result as one
// undo step.
void render_drawable(GimpDrawable* drawable, const TemperatureVals& settings);

// A rectangle in bands of one tile row each (the first ends on a tile
// boundary), with the tile size they were cut for.
struct TileBands {
  std::vector<PixelRect> bands;
  gint tile_width, tile_height;
};
TileBands tile_bands(const PixelRect& rect);

// The band transfer, shared with the copy-only benchmark probe: band `band`
// from the drawable's tiles into `pixels` (rows of w pixels), and back into
// its shadow tiles. Main thread only, like every libgimp call.
void read_band(GimpDrawable* drawable, const TileBands& layout, size_t band, int bpp,
               guchar* pixels);
void write_band(GimpDrawable* drawable, const TileBands& layout, size_t band, int bpp,
                const guchar* pixels);
