// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/region.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "color/band_pipeline.h"
#include "color/engine/engine.h"
#include "core/controls.h"
#include "gimp2/tile_cache.h"
#include "shell/trace.h"

namespace {

// Moves a band between the band buffer and the tiles it touches, tile by
// tile: the cheapest transfer libgimp has (gimp_pixel_rgn_get_rect and
// set_rect cost the same tile requests plus their own bookkeeping). A shadow
// tile the band covers completely is not fetched before it is overwritten;
// one it covers in part is, so that its other pixels survive.
void copy_band(GimpDrawable* drawable, bool shadow, const TileBands& layout, size_t index, int bpp,
               guchar* pixels) {
  const PixelRect& band = layout.bands[index];
  const size_t band_row_bytes = static_cast<size_t>(band.width) * static_cast<size_t>(bpp);
  for (gint left = band.x; left < band.x + band.width;) {
    GimpTile* tile = gimp_drawable_get_tile2(drawable, shadow, left, band.y);
    const gint tile_left = left - left % layout.tile_width;
    const gint tile_top = band.y - band.y % layout.tile_height;
    const gint tile_right = tile_left + static_cast<gint>(tile->ewidth);
    const gint tile_bottom = tile_top + static_cast<gint>(tile->eheight);
    const gint right = std::min(band.x + band.width, tile_right);
    const bool covered = left == tile_left && right == tile_right && band.y == tile_top &&
                         band.y + band.height == tile_bottom;
    if (shadow && covered)
      gimp_tile_ref_zero(tile);
    else
      gimp_tile_ref(tile);
    const size_t tile_row_bytes = static_cast<size_t>(tile->ewidth) * static_cast<size_t>(bpp);
    const size_t span = static_cast<size_t>(right - left) * static_cast<size_t>(bpp);
    guchar* in_tile = tile->data + static_cast<size_t>(band.y - tile_top) * tile_row_bytes +
                      static_cast<size_t>(left - tile_left) * static_cast<size_t>(bpp);
    guchar* in_band = pixels + static_cast<size_t>(left - band.x) * static_cast<size_t>(bpp);
    for (gint row = 0; row < band.height; ++row) {
      if (shadow)
        std::memcpy(in_tile, in_band, span);
      else
        std::memcpy(in_band, in_tile, span);
      in_tile += tile_row_bytes;
      in_band += band_row_bytes;
    }
    gimp_tile_unref(tile, shadow);
    left = right;
  }
}

}  // namespace

TileBands tile_bands(const PixelRect& rect) {
  const gint tile_width = static_cast<gint>(std::max(1u, gimp_tile_width()));
  const gint tile_height = static_cast<gint>(std::max(1u, gimp_tile_height()));
  // One tile row a band: what GIMP 2.10's tile transfer moves fastest.
  return {split_into_bands(rect, tile_height, 1), tile_width, tile_height};
}

void read_band(GimpDrawable* drawable, const TileBands& layout, size_t band, int bpp,
               guchar* pixels) {
  copy_band(drawable, false, layout, band, bpp, pixels);
}

void write_band(GimpDrawable* drawable, const TileBands& layout, size_t band, int bpp,
                const guchar* pixels) {
  // copy_band only reads the band when it writes the shadow.
  copy_band(drawable, true, layout, band, bpp, const_cast<guchar*>(pixels));
}

namespace {

// Reads, adjusts and writes the rectangle band by band, so memory holds three
// bands however large the rectangle is (a 30000 x 30000 RGBA layer would
// need 7.2 GB as a single rectangle). The workers adjust one band while this
// thread writes the one before and reads the one after.
void process_in_bands(GimpPixelRgn* src, GimpPixelRgn* dst, int bpp,
                      const TemperatureVals& settings, gint x, gint y, gint w, gint h,
                      bool show_progress) {
  print_trace_begin(bpp, x, y, w, h);
  const TileBands layout = tile_bands({x, y, w, h});
  if (show_progress) gimp_progress_init(_(PROGRESS_TEXT));
  gimp_tile_cache_ntiles(TILE_CACHE_TILES);
  // Prepared once per rectangle, on the pool too (a preview redraw pays it
  // every time); its tables are too large for the stack.
  WorkerPool& pool = shared_worker_pool();
  const PreparedPtr prepared = prepare_on_pool(settings, pool);
  BandTransfer transfer;
  transfer.read = [&](size_t band, uint8_t* pixels) {
    read_band(src->drawable, layout, band, bpp, pixels);
    return pixels_in(layout.bands[band]);
  };
  transfer.write = [&](size_t band, const uint8_t* pixels, size_t) {
    write_band(dst->drawable, layout, band, bpp, pixels);
    const PixelRect& done = layout.bands[band];
    if (show_progress) gimp_progress_update(static_cast<gdouble>(done.y + done.height - y) / h);
  };
  adjust_bands(*prepared, bpp, layout.bands.size(), largest_band_pixels(layout.bands), transfer,
               pool);
  if (show_progress) {
    gimp_progress_update(1.0);
    // As in the render above 8 bits: ended here, not left to GIMP.
    gimp_progress_end();
  }
  print_trace_end();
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
  // A selection that misses the drawable leaves an empty rectangle: no
  // shadow was written, and GIMP complains when one that was not is merged.
  if (x2 <= x1 || y2 <= y1) return;
  gimp_drawable_flush(drawable);
  gimp_drawable_merge_shadow(drawable->drawable_id, TRUE);
  gimp_drawable_update(drawable->drawable_id, x1, y1, x2 - x1, y2 - y1);
}
