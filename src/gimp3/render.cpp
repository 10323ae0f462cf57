#include "gimp3/render.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "color/engine/engine.h"
#include "core/controls.h"

namespace {

// Bands of whole tile rows, about this many bytes each: large enough that a
// band costs few round trips to GIMP, small enough for any layer width.
constexpr gsize BAND_BYTES = gsize{4} << 20;

gint tile_height_of(GeglBuffer* buffer) {
  gint tile_height = 0;
  g_object_get(buffer, "tile-height", &tile_height, nullptr);
  return std::max(1, tile_height);
}

}  // namespace

const Babl* model_format(GimpDrawable* drawable) {
  return babl_format_with_space(gimp_drawable_has_alpha(drawable) ? "R'G'B'A u8" : "R'G'B' u8",
                                gimp_drawable_get_format(drawable));
}

void process_rectangle(GeglBuffer* source, const Babl* format, const TemperatureVals& settings,
                       const GeglRectangle& rect, const BandSink& sink, bool show_progress) {
  const int bpp = babl_format_get_bytes_per_pixel(format);
  std::printf("\nL%i: **** Begin of temperature: **** \n", 315);
  std::printf("L%i: Channels: %i\n", 326, bpp);
  std::printf("L%i: x:%i, y:%i\n", 327, rect.x, rect.y);
  std::printf("L%i: w:%i, h:%i\n", 328, rect.width, rect.height);
  if (show_progress) gimp_progress_init(PROGRESS_TEXT);

  if (rect.width > 0 && rect.height > 0) {
    const gint tile_height = tile_height_of(source);
    const gsize row_bytes = static_cast<gsize>(rect.width) * static_cast<gsize>(bpp);
    const gint tiles_per_band = static_cast<gint>(
        std::max<gsize>(1, BAND_BYTES / (row_bytes * static_cast<gsize>(tile_height))));
    const gint band_rows = std::min(rect.height, tiles_per_band * tile_height);
    auto* pixels = static_cast<guchar*>(g_malloc_n(row_bytes, static_cast<gsize>(band_rows)));
    // Prepared once per rectangle; its tables are too large for the stack.
    const auto prepared = std::make_unique<PreparedSettings>(prepare_settings(settings));
    for (gint row = 0; row < rect.height;) {
      // The first band ends on a tile boundary, so every later one reads
      // whole tiles.
      const gint top = rect.y + row;
      const gint to_boundary = band_rows - (row == 0 ? top % tile_height : 0);
      const gint rows = std::min(rect.height - row, std::max(1, to_boundary));
      const GeglRectangle band = {rect.x, top, rect.width, rows};
      gegl_buffer_get(source, &band, 1.0, format, pixels, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
      process_prepared(*prepared, pixels, pixels, static_cast<size_t>(rect.width) * rows, bpp);
      sink(band, pixels);
      row += rows;
      if (show_progress) gimp_progress_update(static_cast<gdouble>(row) / rect.height);
    }
    g_free(pixels);
  }
  if (show_progress) gimp_progress_update(1.0);
  std::printf("L%i: **** End of temperature **** \n", 368);
}

void render_drawable(GimpDrawable* drawable, const TemperatureVals& settings) {
  GeglRectangle rect = {0, 0, 0, 0};
  // Without a selection GIMP reports the whole drawable; a selection that
  // misses the drawable leaves an empty rectangle, which changes nothing.
  const bool any = gimp_drawable_mask_intersect(drawable, &rect.x, &rect.y, &rect.width,
                                                &rect.height);
  if (!any) rect.width = rect.height = 0;
  const Babl* format = model_format(drawable);
  GeglBuffer* source = gimp_drawable_get_buffer(drawable);
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  process_rectangle(
      source, format, settings, rect,
      [&](const GeglRectangle& band, const guchar* pixels) {
        gegl_buffer_set(shadow, &band, 0, format, pixels, GEGL_AUTO_ROWSTRIDE);
      },
      true);
  g_object_unref(shadow);
  g_object_unref(source);
  if (rect.width > 0 && rect.height > 0) {
    gimp_drawable_merge_shadow(drawable, TRUE);
    gimp_drawable_update(drawable, rect.x, rect.y, rect.width, rect.height);
  }
}
