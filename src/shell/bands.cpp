// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/bands.h"

#include <algorithm>
#include <cstdint>

int tiles_per_band(int width, int bpp, int tile_height, size_t band_bytes) {
  const size_t tile_row_bytes = static_cast<size_t>(std::max(width, 1)) *
                                static_cast<size_t>(std::max(bpp, 1)) *
                                static_cast<size_t>(std::max(tile_height, 1));
  const size_t tiles = std::max<size_t>(1, band_bytes / tile_row_bytes);
  return static_cast<int>(std::min<size_t>(tiles, INT32_MAX));
}

std::vector<PixelRect> split_into_bands(const PixelRect& rect, int tile_height,
                                        int tiles_per_band) {
  std::vector<PixelRect> bands;
  if (rect.width <= 0 || rect.height <= 0) return bands;
  const int64_t tile = std::max(tile_height, 1);
  // In 64 bits: a band of many tall tiles may exceed int, the rectangle not.
  const int64_t band_rows = tile * std::max(tiles_per_band, 1);
  const int64_t end = int64_t{rect.y} + rect.height;
  for (int64_t top = rect.y; top < end;) {
    // Tiles start at multiples of the tile height, negative rows included.
    const int64_t into_tile = ((top % tile) + tile) % tile;
    const int64_t rows = std::min(end - top, top == rect.y ? band_rows - into_tile : band_rows);
    bands.push_back({rect.x, static_cast<int>(top), rect.width, static_cast<int>(rows)});
    top += rows;
  }
  return bands;
}

size_t pixels_in(const PixelRect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return 0;
  return static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height);
}

size_t largest_band_pixels(const std::vector<PixelRect>& bands) {
  size_t largest = 0;
  for (const PixelRect& band : bands) largest = std::max(largest, pixels_in(band));
  return largest;
}
