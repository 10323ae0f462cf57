#include "gimp2/region.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "color/engine/engine.h"
#include "core/controls.h"

namespace {

// Reads, adjusts and writes the rectangle in bands of whole tile rows, so the
// two buffers hold one band each however large the rectangle is (a 30000 x
// 30000 RGBA layer would need 7.2 GB as a single rectangle).
void process_in_bands(GimpPixelRgn* src, GimpPixelRgn* dst, int bpp,
                      const TemperatureVals& settings, gint x, gint y, gint w, gint h,
                      bool show_progress) {
  std::printf("\nL%i: **** Begin of temperature: **** \n", 315);
  const bool empty = w <= 0 || h <= 0;
  const gint tile_height = std::max(1u, gimp_tile_height());
  // The first band ends on a tile boundary; later ones span one tile row.
  const gint first_band = empty ? 0 : std::min(h, tile_height - y % tile_height);
  const gint band_rows = empty ? 0 : std::min(h, tile_height);
  const gsize band_bytes =
      static_cast<gsize>(empty ? 0 : w) * static_cast<gsize>(band_rows) * static_cast<gsize>(bpp);
  auto* source = static_cast<guchar*>(g_malloc_n(band_bytes, 1));
  auto* destination = static_cast<guchar*>(g_malloc_n(band_bytes, 1));
  std::printf("L%i: Channels: %i\n", 326, bpp);
  std::printf("L%i: x:%i, y:%i\n", 327, x, y);
  std::printf("L%i: w:%i, h:%i\n", 328, w, h);
  if (show_progress) gimp_progress_init(PROGRESS_TEXT);
  // Prepared once per rectangle; its tables are too large for the stack.
  const auto prepared = std::make_unique<PreparedSettings>(prepare_settings(settings));
  for (gint row = 0; !empty && row < h;) {
    const gint rows = std::min(h - row, row == 0 ? first_band : tile_height);
    gimp_pixel_rgn_get_rect(src, source, x, y + row, w, rows);
    process_prepared(*prepared, source, destination, static_cast<size_t>(w) * rows, bpp);
    gimp_pixel_rgn_set_rect(dst, destination, x, y + row, w, rows);
    row += rows;
    if (show_progress) gimp_progress_update(static_cast<gdouble>(row) / h);
  }
  if (show_progress) gimp_progress_update(1.0);
  g_free(destination);
  g_free(source);
  std::printf("L%i: **** End of temperature **** \n", 368);
}

}  // namespace

void process_region(GimpPixelRgn* src, GimpPixelRgn* dst, int bpp, const TemperatureVals& settings,
                    gint x, gint y, gint w, gint h) {
  process_in_bands(src, dst, bpp, settings, x, y, w, h, false);
}

void init_regions(GimpDrawable* drawable, GimpPixelRgn* src, GimpPixelRgn* dst) {
  gimp_pixel_rgn_init(src, drawable, 0, 0, drawable->width, drawable->height, FALSE, FALSE);
  gimp_pixel_rgn_init(dst, drawable, 0, 0, drawable->width, drawable->height, TRUE, TRUE);
}

void render_drawable(GimpDrawable* drawable, const TemperatureVals& settings) {
  GimpPixelRgn src;
  GimpPixelRgn dst;
  init_regions(drawable, &src, &dst);
  gint x1 = 0;
  gint y1 = 0;
  gint x2 = 0;
  gint y2 = 0;
  // Without a selection GIMP reports the whole drawable, so the result is not
  // needed: the rectangle is processed either way.
  gimp_drawable_mask_bounds(drawable->drawable_id, &x1, &y1, &x2, &y2);
  process_in_bands(&src, &dst, static_cast<int>(drawable->bpp), settings, x1, y1, x2 - x1, y2 - y1,
                   true);
  gimp_drawable_flush(drawable);
  gimp_drawable_merge_shadow(drawable->drawable_id, TRUE);
  gimp_drawable_update(drawable->drawable_id, x1, y1, x2 - x1, y2 - y1);
}
