#include "gimp2/region.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "color/band_pipeline.h"
#include "color/engine/engine.h"
#include "core/controls.h"
#include "gimp2/tile_cache.h"

namespace {

// Moves a band between the band buffer and the tiles it touches, tile by
// tile: the cheapest transfer libgimp has (gimp_pixel_rgn_get_rect and
// set_rect cost the same tile requests plus their own bookkeeping). A shadow
// tile the band covers completely is not fetched before it is overwritten;
// one it covers in part is, so that its other pixels survive.
void copy_band(GimpDrawable* drawable, bool shadow, const BandLayout& bands, size_t band, int bpp,
               guchar* pixels) {
  const gint top = bands.top(band), rows = bands.rows(band);
  const size_t band_row_bytes = static_cast<size_t>(bands.w) * static_cast<size_t>(bpp);
  for (gint left = bands.x; left < bands.x + bands.w;) {
    GimpTile* tile = gimp_drawable_get_tile2(drawable, shadow, left, top);
    const gint tile_left = left - left % bands.tile_width;
    const gint tile_top = top - top % bands.tile_height;
    const gint tile_right = tile_left + static_cast<gint>(tile->ewidth);
    const gint tile_bottom = tile_top + static_cast<gint>(tile->eheight);
    const gint right = std::min(bands.x + bands.w, tile_right);
    const bool covered = left == tile_left && right == tile_right && top == tile_top &&
                         top + rows == tile_bottom;
    if (shadow && covered)
      gimp_tile_ref_zero(tile);
    else
      gimp_tile_ref(tile);
    const size_t tile_row_bytes = static_cast<size_t>(tile->ewidth) * static_cast<size_t>(bpp);
    const size_t span = static_cast<size_t>(right - left) * static_cast<size_t>(bpp);
    guchar* in_tile = tile->data + static_cast<size_t>(top - tile_top) * tile_row_bytes +
                      static_cast<size_t>(left - tile_left) * static_cast<size_t>(bpp);
    guchar* in_band = pixels + static_cast<size_t>(left - bands.x) * static_cast<size_t>(bpp);
    for (gint row = 0; row < rows; ++row) {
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

size_t BandLayout::count() const {
  if (w <= 0 || h <= 0) return 0;
  return 1 + static_cast<size_t>((h - first_rows + tile_height - 1) / tile_height);
}

gint BandLayout::top(size_t band) const {
  return band == 0 ? y : y + first_rows + static_cast<gint>(band - 1) * tile_height;
}

gint BandLayout::rows(size_t band) const {
  return std::min(y + h - top(band), band == 0 ? first_rows : tile_height);
}

size_t BandLayout::pixels(size_t band) const {
  return static_cast<size_t>(w) * static_cast<size_t>(rows(band));
}

size_t BandLayout::max_pixels() const {
  return static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::min(h, tile_height));
}

BandLayout band_layout(gint x, gint y, gint w, gint h) {
  const gint tile_width = static_cast<gint>(std::max(1u, gimp_tile_width()));
  const gint tile_height = static_cast<gint>(std::max(1u, gimp_tile_height()));
  return {x, y, w, h, tile_width, tile_height,
          w > 0 && h > 0 ? std::min(h, tile_height - y % tile_height) : 0};
}

void read_band(GimpDrawable* drawable, const BandLayout& layout, size_t band, int bpp,
               guchar* pixels) {
  copy_band(drawable, false, layout, band, bpp, pixels);
}

void write_band(GimpDrawable* drawable, const BandLayout& layout, size_t band, int bpp,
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
  std::printf("\nL%i: **** Begin of temperature: **** \n", 315);
  const BandLayout bands = band_layout(x, y, w, h);
  std::printf("L%i: Channels: %i\n", 326, bpp);
  std::printf("L%i: x:%i, y:%i\n", 327, x, y);
  std::printf("L%i: w:%i, h:%i\n", 328, w, h);
  if (show_progress) gimp_progress_init(PROGRESS_TEXT);
  gimp_tile_cache_ntiles(TILE_CACHE_TILES);
  // Prepared once per rectangle, on the pool too (a preview redraw pays it
  // every time); its tables are too large for the stack.
  WorkerPool& pool = shared_worker_pool();
  const PreparedPtr prepared = prepare_on_pool(settings, pool);
  const size_t count = bands.count();
  BandTransfer transfer;
  transfer.read = [&](size_t band, uint8_t* pixels) {
    read_band(src->drawable, bands, band, bpp, pixels);
    return bands.pixels(band);
  };
  transfer.write = [&](size_t band, const uint8_t* pixels, size_t) {
    write_band(dst->drawable, bands, band, bpp, pixels);
    if (show_progress)
      gimp_progress_update(static_cast<gdouble>(bands.top(band) + bands.rows(band) - y) / h);
  };
  adjust_bands(*prepared, bpp, count, bands.max_pixels(), transfer, pool);
  if (show_progress) gimp_progress_update(1.0);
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
  // A selection that misses the drawable leaves an empty rectangle: no
  // shadow was written, and GIMP complains when one that was not is merged.
  if (x2 <= x1 || y2 <= y1) return;
  gimp_drawable_flush(drawable);
  gimp_drawable_merge_shadow(drawable->drawable_id, TRUE);
  gimp_drawable_update(drawable->drawable_id, x1, y1, x2 - x1, y2 - y1);
}
