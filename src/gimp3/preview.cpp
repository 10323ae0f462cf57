// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3/preview.h"

#include "gimp3/render.h"
#include "shell/config_values.h"

void preview_update(GimpPreview* preview, GimpProcedureConfig* config) {
  GimpDrawable* drawable = gimp_drawable_preview_get_drawable(GIMP_DRAWABLE_PREVIEW(preview));
  const TemperatureVals settings = settings_from_config(G_OBJECT(config));
  GeglRectangle rect = {0, 0, 0, 0};
  // Taken anew at every call: scrolling the preview moves the rectangle.
  gimp_preview_get_position(preview, &rect.x, &rect.y);
  gimp_preview_get_size(preview, &rect.width, &rect.height);
  if (rect.width <= 0 || rect.height <= 0) return;

  // Adjusted at the drawable's precision, as the render adjusts it, and
  // shown at the display's: 8 bits (the same bytes at 8 bits non-linear).
  const WorkingFormat working = working_format_of(drawable);
  const Babl* shown = eight_bit_format(drawable);
  const Babl* to_shown = babl_fish(working.format, shown);
  const int bpp = babl_format_get_bytes_per_pixel(shown);
  const gsize row_bytes = static_cast<gsize>(rect.width) * static_cast<gsize>(bpp);
  auto* image = static_cast<guchar*>(g_malloc_n(row_bytes, static_cast<gsize>(rect.height)));
  GeglBuffer* source = gimp_drawable_get_buffer(drawable);
  process_rectangle(
      source, working, settings, rect,
      [&](const GeglRectangle& band, const guchar* pixels) {
        babl_process(to_shown, pixels, image + static_cast<gsize>(band.y - rect.y) * row_bytes,
                     static_cast<long>(band.width) * band.height);
      },
      false);
  g_object_unref(source);
  gimp_preview_area_draw(GIMP_PREVIEW_AREA(gimp_preview_get_area(preview)), 0, 0, rect.width,
                         rect.height, bpp == 4 ? GIMP_RGBA_IMAGE : GIMP_RGB_IMAGE, image,
                         static_cast<gint>(row_bytes));
  g_free(image);
}
