// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/preview.h"

#include "core/settings.h"
#include "gimp2/buffer_region.h"
#include "gimp2/region.h"

namespace {

// Adjusts the rectangle into the shadow tiles and draws from them; the
// drawable itself is untouched.
void draw_from_tiles(GimpDrawablePreview* preview, const TemperatureVals& settings,
                     const PixelRect& rect) {
  GimpDrawable* drawable = gimp_drawable_preview_get_drawable(preview);
  GimpPixelRgn src;
  GimpPixelRgn dst;
  init_regions(drawable, &src, &dst);
  process_region(&src, &dst, static_cast<int>(drawable->bpp), settings, rect.x, rect.y, rect.width,
                 rect.height);
  gimp_pixel_rgn_init(&dst, drawable, rect.x, rect.y, rect.width, rect.height, FALSE, TRUE);
  gimp_drawable_preview_draw_region(preview, &dst);
}

}  // namespace

void preview_update(GimpPreview* preview, const PreviewSource* source) {
  gint x = 0;
  gint y = 0;
  gint width = 0;
  gint height = 0;
  // Taken anew at every call: scrolling the preview moves the rectangle.
  gimp_preview_get_position(preview, &x, &y);
  gimp_preview_get_size(preview, &width, &height);
  const PixelRect rect{x, y, width, height};
  if (!source->precision) {
    draw_from_tiles(GIMP_DRAWABLE_PREVIEW(preview), *source->settings, rect);
    return;
  }
  // The preview draws 8-bit R'G'B'(A) of the drawable's type, at the
  // position it asked for.
  const gint32 drawable_id = gimp_drawable_preview_get_drawable_id(GIMP_DRAWABLE_PREVIEW(preview));
  const std::vector<guchar> shown =
      adjusted_for_display(drawable_id, *source->precision, *source->settings, rect);
  gimp_preview_draw_buffer(preview, shown.data(), width * source->precision->layout.channels);
}
