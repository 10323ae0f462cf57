// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/rows.h"

#include <algorithm>
#include <cstring>

// Copies chosen rows out of the drawable's tiles into one packed buffer. The outer loop takes the
// rows that share a tile row, the middle one walks the tiles across them, and the inner one copies
// each row's span while the tile is referenced. The grouping needs `rows` ascending.
void read_rows(GimpDrawable* drawable, int x, int width, const std::vector<int>& rows,
               guchar* out) {
  const int tile_width = static_cast<int>(std::max(1u, gimp_tile_width()));
  const int tile_height = static_cast<int>(std::max(1u, gimp_tile_height()));
  const size_t bpp = drawable->bpp;
  const size_t row_bytes = static_cast<size_t>(width) * bpp;
  for (size_t first = 0; first < rows.size();) {
    // The rows that fall in the same tile row as rows[first].
    const int tile_top = rows[first] - rows[first] % tile_height;
    // rows[first] passes its own test, so each group has at least one row and the outer loop
    // advances. With 64-pixel tiles, rows 10, 40 and 70 form the groups {10, 40} and {70}.
    size_t end = first;
    while (end < rows.size() && rows[end] < tile_top + tile_height) ++end;
    for (int left = x; left < x + width;) {
      GimpTile* tile = gimp_drawable_get_tile2(drawable, FALSE, left, tile_top);
      gimp_tile_ref(tile);
      const int tile_left = left - left % tile_width;
      // ewidth is the tile's real width, smaller at the drawable's right edge. With 64-pixel
      // tiles, x = 50 and width = 100 are copied as columns 50-63, 64-127 and 128-149.
      const int right = std::min(x + width, tile_left + static_cast<int>(tile->ewidth));
      const size_t tile_row_bytes = static_cast<size_t>(tile->ewidth) * bpp;
      const size_t span = static_cast<size_t>(right - left) * bpp;
      for (size_t k = first; k < end; ++k)
        std::memcpy(out + k * row_bytes + static_cast<size_t>(left - x) * bpp,
                    tile->data + static_cast<size_t>(rows[k] - tile_top) * tile_row_bytes +
                        static_cast<size_t>(left - tile_left) * bpp,
                    span);
      gimp_tile_unref(tile, FALSE);
      left = right;
    }
    first = end;
  }
}
