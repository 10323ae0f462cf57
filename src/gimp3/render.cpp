#include "gimp3/render.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "color/band_pipeline.h"
#include "color/engine/engine.h"
#include "core/controls.h"

namespace {

// Bands of whole tile rows, about this many bytes each: large enough that a
// band costs few round trips to GIMP, small enough for any layer width;
// three are in memory at a time.
constexpr gsize BAND_BYTES = gsize{4} << 20;

gint tile_height_of(GeglBuffer* buffer) {
  gint tile_height = 0;
  g_object_get(buffer, "tile-height", &tile_height, nullptr);
  return std::max(1, tile_height);
}

// The rectangle in bands of whole tile rows. The first band ends on a tile
// boundary, so every later one reads whole tiles.
std::vector<GeglRectangle> band_rectangles(GeglBuffer* buffer, const GeglRectangle& rect,
                                           int bpp) {
  std::vector<GeglRectangle> bands;
  if (rect.width <= 0 || rect.height <= 0) return bands;
  const gint tile_height = tile_height_of(buffer);
  const gsize row_bytes = static_cast<gsize>(rect.width) * static_cast<gsize>(bpp);
  const gint tiles_per_band = static_cast<gint>(
      std::max<gsize>(1, BAND_BYTES / (row_bytes * static_cast<gsize>(tile_height))));
  const gint band_rows = tiles_per_band * tile_height;
  for (gint top = rect.y; top < rect.y + rect.height;) {
    const gint to_boundary = top == rect.y ? band_rows - top % tile_height : band_rows;
    const gint rows = std::min(rect.y + rect.height - top, std::max(1, to_boundary));
    bands.push_back({rect.x, top, rect.width, rows});
    top += rows;
  }
  return bands;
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

  const std::vector<GeglRectangle> bands = band_rectangles(source, rect, bpp);
  if (!bands.empty()) {
    // Prepared once per rectangle, on the pool too (a preview redraw pays it
    // every time); its tables are too large for the stack.
    WorkerPool& pool = shared_worker_pool();
    const PreparedPtr prepared = prepare_on_pool(settings, pool);
    size_t max_pixels = 0;
    for (const GeglRectangle& band : bands)
      max_pixels = std::max(max_pixels, static_cast<size_t>(band.width) * band.height);
    // GeglBuffer calls stay on this thread; the pool adjusts one band while
    // this thread hands on the one before and reads the one after.
    BandTransfer transfer;
    transfer.read = [&](size_t i, uint8_t* pixels) {
      gegl_buffer_get(source, &bands[i], 1.0, format, pixels, GEGL_AUTO_ROWSTRIDE,
                      GEGL_ABYSS_NONE);
      return static_cast<size_t>(bands[i].width) * bands[i].height;
    };
    transfer.write = [&](size_t i, const uint8_t* pixels, size_t) {
      sink(bands[i], pixels);
      if (show_progress)
        gimp_progress_update(static_cast<gdouble>(bands[i].y + bands[i].height - rect.y) /
                             rect.height);
    };
    adjust_bands(*prepared, bpp, bands.size(), max_pixels, transfer, pool);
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
