// SPDX-License-Identifier: GPL-3.0-or-later
// A copy-only plug-in for the benchmarks, never installed: it moves every
// band of the drawable (or its selection bounds) to the plug-in and back into
// the shadow tiles, with no arithmetic, and merges the shadow as the real
// plug-in does. Its time is the floor the plug-in's render is measured
// against. The last argument picks the transfer, so the benchmark can compare
// them: 0 the plug-in's own band transfer (src/gimp2/region.cpp), 1 the
// pixel-region iterator gimp_pixel_rgns_process, 2 gimp_pixel_rgn_get_rect
// and set_rect per band, 3 the plug-in's band transfer with its progress
// updates, one per band, 4 the same in the plug-in's interleaved order
// (write the band before, then read the band after). Then the tile cache in
// tiles, or -1 for the plug-in's own (gimp2/tile_cache.h).
#include <libgimp/gimp.h>

#include <cstring>
#include <vector>

#include "gimp2/region.h"
#include "gimp2/tile_cache.h"

namespace {

constexpr char kProcedure[] = "quorvant-copy-probe";
char run_mode_name[] = "run-mode";
char run_mode_blurb[] = "The run mode";
char image_name[] = "image";
char image_blurb[] = "Input image";
char drawable_name[] = "drawable";
char drawable_blurb[] = "Input drawable";
char transfer_name[] = "transfer";
char transfer_blurb[] =
    "0: band tiles, 1: pixel-region iterator, 2: get_rect/set_rect, 3: band tiles with progress";
char cache_name[] = "cache-tiles";
char cache_blurb[] = "Tile cache size in tiles, -1 for the plug-in's";

void query() {
  static GimpParamDef arguments[] = {
      {GIMP_PDB_INT32, run_mode_name, run_mode_blurb},
      {GIMP_PDB_IMAGE, image_name, image_blurb},
      {GIMP_PDB_DRAWABLE, drawable_name, drawable_blurb},
      {GIMP_PDB_INT32, transfer_name, transfer_blurb},
      {GIMP_PDB_INT32, cache_name, cache_blurb},
  };
  gimp_install_procedure(kProcedure, "Copy-only transfer probe", "Benchmark floor", "Quorvant",
                         "Quorvant", "2026", nullptr, "RGB*", GIMP_PLUGIN, G_N_ELEMENTS(arguments),
                         0, arguments, nullptr);
}

void copy_with_iterator(GimpDrawable* drawable, gint x, gint y, gint w, gint h) {
  GimpPixelRgn src;
  GimpPixelRgn dst;
  gimp_pixel_rgn_init(&src, drawable, x, y, w, h, FALSE, FALSE);
  gimp_pixel_rgn_init(&dst, drawable, x, y, w, h, TRUE, TRUE);
  for (gpointer it = gimp_pixel_rgns_register(2, &src, &dst); it; it = gimp_pixel_rgns_process(it))
    for (gint row = 0; row < static_cast<gint>(src.h); ++row)
      std::memcpy(dst.data + row * dst.rowstride, src.data + row * src.rowstride, src.w * src.bpp);
}

void copy_with_rects(GimpDrawable* drawable, const TileBands& layout, int bpp) {
  GimpPixelRgn src;
  GimpPixelRgn dst;
  init_regions(drawable, &src, &dst);
  std::vector<guchar> band(largest_band_pixels(layout.bands) * static_cast<size_t>(bpp));
  for (size_t i = 0; i < layout.bands.size(); ++i) {
    const PixelRect& rect = layout.bands[i];
    gimp_pixel_rgn_get_rect(&src, band.data(), rect.x, rect.y, rect.width, rect.height);
    gimp_pixel_rgn_set_rect(&dst, band.data(), rect.x, rect.y, rect.width, rect.height);
  }
}

void copy_with_band_tiles(GimpDrawable* drawable, const TileBands& layout, int bpp, bool progress) {
  std::vector<guchar> band(largest_band_pixels(layout.bands) * static_cast<size_t>(bpp));
  if (progress) gimp_progress_init("Copying");
  for (size_t i = 0; i < layout.bands.size(); ++i) {
    read_band(drawable, layout, i, bpp, band.data());
    write_band(drawable, layout, i, bpp, band.data());
    if (progress)
      gimp_progress_update(static_cast<gdouble>(i + 1) / static_cast<gdouble>(layout.bands.size()));
  }
  if (progress) gimp_progress_update(1.0);
}

// The plug-in's own order (color/band_pipeline.cpp) without its pixel work:
// band i - 1 is written before band i + 1 is read, one band held between.
void copy_interleaved(GimpDrawable* drawable, const TileBands& layout, int bpp) {
  const size_t count = layout.bands.size();
  std::vector<guchar> bands[2] = {
      std::vector<guchar>(largest_band_pixels(layout.bands) * static_cast<size_t>(bpp)),
      std::vector<guchar>(largest_band_pixels(layout.bands) * static_cast<size_t>(bpp))};
  gimp_progress_init("Copying");
  if (count > 0) read_band(drawable, layout, 0, bpp, bands[0].data());
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      write_band(drawable, layout, i - 1, bpp, bands[(i - 1) % 2].data());
      gimp_progress_update(static_cast<gdouble>(i) / static_cast<gdouble>(count));
    }
    if (i + 1 < count) read_band(drawable, layout, i + 1, bpp, bands[(i + 1) % 2].data());
  }
  if (count > 0) write_band(drawable, layout, count - 1, bpp, bands[(count - 1) % 2].data());
  gimp_progress_update(1.0);
}

void run(const gchar*, gint nparams, const GimpParam* params, gint* nreturn_vals,
         GimpParam** return_vals) {
  static GimpParam values[1];
  *nreturn_vals = 1;
  *return_vals = values;
  values[0].type = GIMP_PDB_STATUS;
  values[0].data.d_status = GIMP_PDB_CALLING_ERROR;
  if (nparams != 5) return;
  GimpDrawable* drawable = gimp_drawable_get(params[2].data.d_drawable);
  const int bpp = static_cast<int>(drawable->bpp);
  const gint cache = params[4].data.d_int32;
  gimp_tile_cache_ntiles(cache < 0 ? TILE_CACHE_TILES : static_cast<gulong>(cache));
  gint x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gimp_drawable_mask_bounds(drawable->drawable_id, &x1, &y1, &x2, &y2);
  const TileBands layout = tile_bands({x1, y1, x2 - x1, y2 - y1});
  switch (params[3].data.d_int32) {
    case 1:
      copy_with_iterator(drawable, x1, y1, x2 - x1, y2 - y1);
      break;
    case 2:
      copy_with_rects(drawable, layout, bpp);
      break;
    case 3:
      copy_with_band_tiles(drawable, layout, bpp, true);
      break;
    case 4:
      copy_interleaved(drawable, layout, bpp);
      break;
    default:
      copy_with_band_tiles(drawable, layout, bpp, false);
      break;
  }
  gimp_drawable_flush(drawable);
  gimp_drawable_merge_shadow(drawable->drawable_id, TRUE);
  gimp_drawable_update(drawable->drawable_id, x1, y1, x2 - x1, y2 - y1);
  // The plug-in flushes the displays after every render, so the floor does.
  gimp_displays_flush();
  gimp_drawable_detach(drawable);
  values[0].data.d_status = GIMP_PDB_SUCCESS;
}

}  // namespace

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, query, run};

MAIN()
