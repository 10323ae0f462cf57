// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/preview.h"

#include "core/settings.h"
#include "gimp2/region.h"

void preview_update(GimpPreview* preview, const TemperatureVals* settings) {
  GimpDrawable* drawable = gimp_drawable_preview_get_drawable(GIMP_DRAWABLE_PREVIEW(preview));
  GimpPixelRgn src;
  GimpPixelRgn dst;
  init_regions(drawable, &src, &dst);
  gint x = 0;
  gint y = 0;
  gint width = 0;
  gint height = 0;
  // Taken anew at every call: scrolling the preview moves the rectangle.
  gimp_preview_get_position(preview, &x, &y);
  gimp_preview_get_size(preview, &width, &height);
  process_region(&src, &dst, static_cast<int>(drawable->bpp), *settings, x, y, width, height);
  // Draw from the shadow tiles just written; the drawable itself is untouched.
  gimp_pixel_rgn_init(&dst, drawable, x, y, width, height, FALSE, TRUE);
  gimp_drawable_preview_draw_region(GIMP_DRAWABLE_PREVIEW(preview), &dst);
}
