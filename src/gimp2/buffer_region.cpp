// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/buffer_region.h"

#include <memory>

#include "color/band_pipeline.h"
#include "core/controls.h"
#include "gimp2/region.h"
#include "shell/trace.h"

namespace {

// GeglBuffers are GObjects: released when the owner goes, which for the
// shadow also sends its last tiles to GIMP.
struct BufferRelease {
  void operator()(GeglBuffer* buffer) const { g_object_unref(buffer); }
};
using BufferPtr = std::unique_ptr<GeglBuffer, BufferRelease>;

GeglRectangle area_of(const PixelRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

void render_buffer(gint32 drawable_id, const HighPrecision& precision,
                   const TemperatureVals& settings) {
  gint x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gimp_drawable_mask_bounds(drawable_id, &x1, &y1, &x2, &y2);
  const PixelRect rect{x1, y1, x2 - x1, y2 - y1};
  print_trace_begin(precision.layout.channels, rect.x, rect.y, rect.width, rect.height);
  const TileBands layout = tile_bands(rect);
  gimp_progress_init(_(PROGRESS_TEXT));
  // A selection that misses the drawable leaves no band: no shadow is
  // written, and GIMP complains when one that was not is merged.
  if (!layout.bands.empty()) {
    const BufferPtr source(gimp_drawable_get_buffer(drawable_id));
    const BufferPtr shadow(gimp_drawable_get_shadow_buffer(drawable_id));
    WorkerPool& pool = shared_worker_pool();
    const Adjustment adjustment = prepare_adjustment(settings, precision.layout, &pool);
    BandTransfer transfer;
    transfer.read = [&](size_t band, uint8_t* pixels) {
      const GeglRectangle area = area_of(layout.bands[band]);
      gegl_buffer_get(source.get(), &area, 1.0, precision.format, pixels, GEGL_AUTO_ROWSTRIDE,
                      GEGL_ABYSS_NONE);
      return pixels_in(layout.bands[band]);
    };
    transfer.write = [&](size_t band, const uint8_t* pixels, size_t) {
      const PixelRect& done = layout.bands[band];
      const GeglRectangle area = area_of(done);
      gegl_buffer_set(shadow.get(), &area, 0, precision.format, pixels, GEGL_AUTO_ROWSTRIDE);
      // Sent to GIMP band by band, as the tile path sends its tiles, rather
      // than held in GEGL's cache until the end.
      gegl_buffer_flush(shadow.get());
      gimp_progress_update(static_cast<gdouble>(done.y + done.height - rect.y) / rect.height);
    };
    adjust_bands(adjustment, layout.bands.size(), largest_band_pixels(layout.bands), transfer,
                 pool);
  }
  gimp_progress_update(1.0);
  // Ended here rather than left for GIMP to end when the plug-in goes: its
  // status bar then never keeps our text and Cancel button after OK.
  gimp_progress_end();
  print_trace_end();
  if (layout.bands.empty()) return;
  gimp_drawable_merge_shadow(drawable_id, TRUE);
  gimp_drawable_update(drawable_id, rect.x, rect.y, rect.width, rect.height);
}

std::vector<guchar> adjusted_for_display(gint32 drawable_id, const HighPrecision& precision,
                                         const TemperatureVals& settings, const PixelRect& rect) {
  print_trace_begin(precision.layout.channels, rect.x, rect.y, rect.width, rect.height);
  const size_t count = pixels_in(rect);
  std::vector<guchar> pixels(count * precision.layout.bytes_per_pixel());
  const GeglRectangle area = area_of(rect);
  const BufferPtr source(gimp_drawable_get_buffer(drawable_id));
  gegl_buffer_get(source.get(), &area, 1.0, precision.format, pixels.data(), GEGL_AUTO_ROWSTRIDE,
                  GEGL_ABYSS_NONE);
  WorkerPool& pool = shared_worker_pool();
  const Adjustment adjustment = prepare_adjustment(settings, precision.layout, &pool);
  adjust_in_parallel(adjustment, pixels.data(), pixels.data(), count, pool);
  std::vector<guchar> shown(count * static_cast<size_t>(precision.layout.channels));
  babl_process(babl_fish(precision.format, precision.display), pixels.data(), shown.data(),
               static_cast<long>(count));
  print_trace_end();
  return shown;
}

void read_display_rows(gint32 drawable_id, const HighPrecision& precision, int x, int width,
                       const std::vector<int>& rows, guchar* out) {
  const BufferPtr source(gimp_drawable_get_buffer(drawable_id));
  const size_t row_bytes =
      static_cast<size_t>(width) * static_cast<size_t>(precision.layout.channels);
  for (size_t k = 0; k < rows.size(); ++k) {
    const GeglRectangle row{x, rows[k], width, 1};
    gegl_buffer_get(source.get(), &row, 1.0, precision.display, out + k * row_bytes,
                    GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  }
}
