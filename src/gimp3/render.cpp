// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/render.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "color/adjustment.h"
#include "color/band_pipeline.h"
#include "core/controls.h"
#include "gimp3/merge_in_gimp.h"
#include "shell/bands.h"
#include "shell/operation.h"
#include "shell/trace.h"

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

GeglRectangle gegl_rectangle(const PixelRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

}  // namespace

WorkingFormat working_format_of(GimpDrawable* drawable) {
  const Babl* format = gimp_drawable_get_format(drawable);
  return working_format(format, format);
}

const Babl* eight_bit_format(GimpDrawable* drawable) {
  return babl_format_with_space(gimp_drawable_has_alpha(drawable) ? "R'G'B'A u8" : "R'G'B' u8",
                                gimp_drawable_get_format(drawable));
}

void process_rectangle(GeglBuffer* source, const WorkingFormat& working,
                       const TemperatureVals& settings, const GeglRectangle& rect,
                       const BandSink& sink, bool show_progress) {
  const Babl* format = working.format;
  const int bpp = static_cast<int>(working.layout.bytes_per_pixel());
  // The trace names the channel count, whatever the precision.
  print_trace_begin(working.layout.channels, rect.x, rect.y, rect.width, rect.height);
  if (show_progress) gimp_progress_init(_(PROGRESS_TEXT));

  const gint tile_height = tile_height_of(source);
  const std::vector<PixelRect> bands =
      split_into_bands({rect.x, rect.y, rect.width, rect.height}, tile_height,
                       tiles_per_band(rect.width, bpp, tile_height, BAND_BYTES));
  if (!bands.empty()) {
    // Prepared once per rectangle, on the pool too (a preview redraw pays it
    // every time).
    WorkerPool& pool = shared_worker_pool();
    const Adjustment adjustment = prepare_adjustment(settings, working.layout, &pool);
    // GeglBuffer calls stay on this thread; the pool adjusts one band while
    // this thread hands on the one before and reads the one after.
    BandTransfer transfer;
    transfer.read = [&](size_t i, uint8_t* pixels) {
      const GeglRectangle band = gegl_rectangle(bands[i]);
      gegl_buffer_get(source, &band, 1.0, format, pixels, GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
      return pixels_in(bands[i]);
    };
    transfer.write = [&](size_t i, const uint8_t* pixels, size_t) {
      sink(gegl_rectangle(bands[i]), pixels);
      if (show_progress)
        gimp_progress_update(static_cast<gdouble>(bands[i].y + bands[i].height - rect.y) /
                             rect.height);
    };
    adjust_bands(adjustment, bands.size(), largest_band_pixels(bands), transfer, pool);
  }
  if (show_progress) gimp_progress_update(1.0);
  print_trace_end();
  // Written out at once, so that what watches the trace sees each rectangle
  // as it is drawn, not when the plug-in quits.
  std::fflush(stdout);
}

namespace {

// Adjusts the rectangle in this process and merges the result, a shadow
// buffer, through the selection as one undo step.
void transfer_drawable(GimpDrawable* drawable, const TemperatureVals& settings,
                       const GeglRectangle& rect) {
  const WorkingFormat working = working_format_of(drawable);
  const Babl* format = working.format;
  GeglBuffer* source = gimp_drawable_get_buffer(drawable);
  GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
  process_rectangle(
      source, working, settings, rect,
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

}  // namespace

void render_drawable(GimpDrawable* drawable, const TemperatureVals& settings) {
  GeglRectangle rect = {0, 0, 0, 0};
  // Without a selection GIMP reports the whole drawable; a selection that
  // misses the drawable leaves an empty rectangle, which changes nothing.
  const bool any =
      gimp_drawable_mask_intersect(drawable, &rect.x, &rect.y, &rect.width, &rect.height);
  if (!any) rect.width = rect.height = 0;
  if (rect.width > 0 && rect.height > 0) {
    gimp_progress_init(_(PROGRESS_TEXT));
    const MergeOutcome outcome =
        merge_in_gimp(drawable, settings, undo_label_of(_(MENU_LABEL)).c_str());
    g_debug("%s", merge_outcome_text(outcome));
    if (outcome == MergeOutcome::Merged) {
      print_trace_begin(gimp_drawable_has_alpha(drawable) ? 4 : 3, rect.x, rect.y, rect.width,
                        rect.height);
      print_trace_end();
      std::fflush(stdout);
      gimp_drawable_update(drawable, rect.x, rect.y, rect.width, rect.height);
      gimp_progress_update(1.0);
      return;
    }
  }
  transfer_drawable(drawable, settings, rect);
}
