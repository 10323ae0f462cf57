/*
 * Recolours the selected rectangle of a GIMP drawable through two packed buffers, one read from
 * the drawable and one written to its shadow tiles. The result reaches the drawable only when the
 * shadow is merged, so flush, merge and update follow the pixel work in that order.
 */
#include "color/region.h"

#include <cstdio>

#include "color/buffer.h"

void process_region(GimpPixelRgn* src, GimpPixelRgn* dst, int bpp, const TemperatureVals& settings,
                    gint x, gint y, gint w, gint h) {
  std::printf("\nL%i: **** Begin of temperature: **** \n", 315);
  // Sizes in gsize: a 30000 x 30000 RGBA layer is 3.6e9 bytes, past 32 bits.
  const bool empty = w <= 0 || h <= 0;
  // A negative side cast to gsize would become huge, so an empty rectangle counts as 0 pixels;
  // g_malloc_n then returns null, which g_free accepts.
  const gsize pixel_count = empty ? 0 : static_cast<gsize>(w) * static_cast<gsize>(h);
  const gsize n = pixel_count * static_cast<gsize>(bpp);
  auto* source = static_cast<guchar*>(g_malloc_n(n, 1));
  auto* destination = static_cast<guchar*>(g_malloc_n(n, 1));
  std::printf("L%i: Channels: %i\n", 326, bpp);
  std::printf("L%i: x:%i, y:%i\n", 327, x, y);
  std::printf("L%i: w:%i, h:%i\n", 328, w, h);
  if (!empty) {
    gimp_pixel_rgn_get_rect(src, source, x, y, w, h);
    process_pixels(source, destination, pixel_count, bpp, settings);
    gimp_pixel_rgn_set_rect(dst, destination, x, y, w, h);
  }
  g_free(destination);
  g_free(source);
  std::printf("L%i: **** End of temperature **** \n", 368);
}

void render_drawable(GimpDrawable* drawable, const TemperatureVals& settings) {
  GimpPixelRgn src;
  GimpPixelRgn dst;
  gimp_pixel_rgn_init(&src, drawable, 0, 0, drawable->width, drawable->height, FALSE, FALSE);
  gimp_pixel_rgn_init(&dst, drawable, 0, 0, drawable->width, drawable->height, TRUE, TRUE);
  gint x1 = 0;
  gint y1 = 0;
  gint x2 = 0;
  gint y2 = 0;
  // Without a selection GIMP reports the whole drawable, so the result is not
  // needed: the rectangle is processed either way.
  gimp_drawable_mask_bounds(drawable->drawable_id, &x1, &y1, &x2, &y2);
  // x2 and y2 lie one past the last pixel, so bounds 10 to 30 give a width of 20.
  process_region(&src, &dst, static_cast<int>(drawable->bpp), settings, x1, y1, x2 - x1, y2 - y1);
  gimp_drawable_flush(drawable);
  // TRUE puts the merge on the undo stack.
  gimp_drawable_merge_shadow(drawable->drawable_id, TRUE);
  gimp_drawable_update(drawable->drawable_id, x1, y1, x2 - x1, y2 - y1);
}
