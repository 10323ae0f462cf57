// SPDX-License-Identifier: GPL-3.0-or-later
// How a shell cuts a rectangle into bands of whole tile rows, to move its
// pixels between the host and the engine a band at a time: memory holds a
// few bands however large the rectangle, and each band reads whole tiles.
#pragma once

#include <cstddef>
#include <vector>

struct PixelRect {
  int x, y, width, height;
};

// Tile rows per band for rows of `width` pixels of `bpp` bytes: as many as
// fit in band_bytes, and at least one.
int tiles_per_band(int width, int bpp, int tile_height, size_t band_bytes);

// The rectangle as bands of tiles_per_band tile rows each, top to bottom.
// The first band ends on a tile boundary, so every later band starts on one;
// the last may be shorter. Empty for an empty rectangle.
std::vector<PixelRect> split_into_bands(const PixelRect& rect, int tile_height, int tiles_per_band);

size_t pixels_in(const PixelRect& rect);
size_t largest_band_pixels(const std::vector<PixelRect>& bands);
