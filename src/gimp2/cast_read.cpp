// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/cast_read.h"

#include <algorithm>
#include <vector>

#include "gimp2/buffer_region.h"
#include "gimp2/rows.h"

namespace {

// Reads a drawable's pixels as 8-bit rows into one packed buffer and hands them to the cast
// arithmetic, either as a square around a point or as the grid rows of a rectangle. Both readers
// choose their rows, size the buffer with bytes_per_pixel, fill it through read_8_bit_rows and
// pass it on with the same pixel size. Both helpers must branch on `precision` alike, or the
// buffer's size would not fit the rows written into it.
int bytes_per_pixel(GimpDrawable* drawable, const HighPrecision* precision) {
  return precision ? precision->layout.channels : static_cast<int>(drawable->bpp);
}

void read_8_bit_rows(GimpDrawable* drawable, const HighPrecision* precision, int x, int width,
                     const std::vector<int>& rows, guchar* out) {
  if (precision)
    read_display_rows(drawable->drawable_id, *precision, x, width, rows, out);
  else
    read_rows(drawable, x, width, rows, out);
}

}  // namespace

CastSample sample_drawable_cast(GimpDrawable* drawable, const HighPrecision* precision, int x,
                                int y, int radius) {
  const int width = static_cast<int>(drawable->width);
  const int height = static_cast<int>(drawable->height);
  const int left = std::max(0, x - radius), top = std::max(0, y - radius);
  // The far edges are exclusive. With x = 2 and radius = 3 in a drawable 100 wide, the columns run
  // from 0 to 5: six, not seven.
  const int right = std::min(width, x + radius + 1), bottom = std::min(height, y + radius + 1);
  std::vector<int> rows;
  for (int row = top; row < bottom; ++row) rows.push_back(row);
  const int bpp = bytes_per_pixel(drawable, precision);
  std::vector<guchar> pixels(static_cast<size_t>(right - left) * rows.size() * bpp);
  read_8_bit_rows(drawable, precision, left, right - left, rows, pixels.data());
  // The point is given relative to the cut square: x - left is 2 in that example, less than the
  // radius.
  return sample_cast(pixels.data(), right - left, bottom - top, bpp, x - left, y - top, radius);
}

CastEstimate estimate_drawable_cast(GimpDrawable* drawable, const HighPrecision* precision,
                                    const PixelRect& rect) {
  const EstimateGrid grid = estimate_grid(rect.width, rect.height);
  std::vector<int> rows;
  for (long k = 0; k < grid.rows; ++k)
    rows.push_back(rect.y + static_cast<int>(grid.first + k * grid.step));
  const int bpp = bytes_per_pixel(drawable, precision);
  std::vector<guchar> pixels(static_cast<size_t>(rect.width) * rows.size() * bpp);
  read_8_bit_rows(drawable, precision, rect.x, rect.width, rows, pixels.data());
  // The height passed is the rectangle's, not the number of rows in the buffer.
  return estimate_cast_from_grid_rows(pixels.data(), rect.width, rect.height, bpp);
}

bool selection_rect(gint32 drawable_id, PixelRect* rect) {
  gint x = 0, y = 0, width = 0, height = 0;
  // On this return *rect keeps whatever the caller had in it.
  if (!gimp_drawable_mask_intersect(drawable_id, &x, &y, &width, &height)) return false;
  *rect = {x, y, width, height};
  return width > 0 && height > 0;
}
