// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/cast_read.h"

#include <algorithm>
#include <vector>

#include "gimp3/render.h"

namespace {

// The rectangle's pixels in the model's bytes (8-bit perceptual R'G'B'(A)),
// rows packed.
std::vector<guchar> read_rows(GeglBuffer* buffer, const Babl* format, const GeglRectangle& rect) {
  const int bpp = babl_format_get_bytes_per_pixel(format);
  // The cast comes first so that the whole product is computed in size_t; width times height as
  // plain ints could overflow on a large rectangle.
  std::vector<guchar> pixels(static_cast<size_t>(rect.width) * rect.height * bpp);
  gegl_buffer_get(buffer, &rect, 1.0, format, pixels.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  return pixels;
}

}  // namespace

// Cuts the square to the drawable before reading, so no pixel outside it is asked for. With x = 2
// and radius 5, left is 0 and the right end is 8, giving 8 columns instead of 11.
CastSample sample_drawable(GimpDrawable* drawable, int x, int y, int radius) {
  const gint width = gimp_drawable_get_width(drawable);
  const gint height = gimp_drawable_get_height(drawable);
  const gint left = std::max(0, x - radius), top = std::max(0, y - radius);
  const GeglRectangle square = {left, top, std::min(width, x + radius + 1) - left,
                                std::min(height, y + radius + 1) - top};
  if (square.width <= 0 || square.height <= 0) return {};
  const Babl* format = eight_bit_format(drawable);
  GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
  const std::vector<guchar> pixels = read_rows(buffer, format, square);
  g_object_unref(buffer);
  // The point is passed relative to the cut square, not to its middle: in a square cut at the left
  // edge, x = 2 stays column 2.
  return sample_cast(pixels.data(), square.width, square.height,
                     babl_format_get_bytes_per_pixel(format), x - left, y - top, radius);
}

CastEstimate estimate_drawable(GimpDrawable* drawable, int* width, int* height) {
  GeglRectangle rect = {0, 0, 0, 0};
  if (!gimp_drawable_mask_intersect(drawable, &rect.x, &rect.y, &rect.width, &rect.height))
    rect = {0, 0, 0, 0};
  // Written before the early return, so a caller learns of an empty area as 0 x 0.
  if (width) *width = rect.width;
  if (height) *height = rect.height;
  if (rect.width <= 0 || rect.height <= 0) return {};
  const Babl* format = eight_bit_format(drawable);
  const int bpp = babl_format_get_bytes_per_pixel(format);
  const EstimateGrid grid = estimate_grid(rect.width, rect.height);
  const size_t row_bytes = static_cast<size_t>(rect.width) * bpp;
  std::vector<guchar> rows(row_bytes * static_cast<size_t>(grid.rows));
  GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
  for (long k = 0; k < grid.rows; ++k) {
    // Grid rows count from the top of the selection bounds, hence rect.y. With first = 3 and step
    // = 8, k = 2 reads row 19 of the bounds into the third packed row.
    const GeglRectangle row = {rect.x, rect.y + static_cast<gint>(grid.first + k * grid.step),
                               rect.width, 1};
    gegl_buffer_get(buffer, &row, 1.0, format, rows.data() + static_cast<size_t>(k) * row_bytes,
                    GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  }
  g_object_unref(buffer);
  // Takes the full height, not grid.rows: the grid is not passed along, so the packed rows must be
  // those estimate_grid gives for this same width and height.
  return estimate_cast_from_grid_rows(rows.data(), rect.width, rect.height, bpp);
}
