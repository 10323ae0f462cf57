// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/precision.h"

namespace {

bool eight_bits(GimpPrecision precision) {
  return precision == GIMP_PRECISION_U8_GAMMA || precision == GIMP_PRECISION_U8_LINEAR;
}

// 16-bit perceptual samples are adjusted as they are: babl then only copies
// them, and the words hold every value the image has. Every other precision
// is adjusted in float: a linear image's samples are converted to R'G'B',
// which 16-bit words would not hold without losing levels of the bright
// end, and 32-bit integers and doubles lose nothing the model's float
// arithmetic would keep. Integer samples are clamped to 0..1 as the 8-bit
// model clamps; float samples keep what lies beyond.
PixelLayout layout_for(GimpPrecision precision, int channels) {
  switch (precision) {
    case GIMP_PRECISION_U16_GAMMA:
      return {SampleType::U16, channels, PreciseRange::Clamped};
    case GIMP_PRECISION_U16_LINEAR:
    case GIMP_PRECISION_U32_LINEAR:
    case GIMP_PRECISION_U32_GAMMA:
      return {SampleType::Float, channels, PreciseRange::Clamped};
    default:
      return {SampleType::Float, channels, PreciseRange::Open};
  }
}

const char* format_name(const PixelLayout& layout) {
  const bool alpha = layout.channels == 4;
  if (layout.samples == SampleType::U16) return alpha ? "R'G'B'A u16" : "R'G'B' u16";
  return alpha ? "R'G'B'A float" : "R'G'B' float";
}

}  // namespace

std::optional<HighPrecision> high_precision_of(gint32 drawable_id) {
  const GimpPrecision precision = gimp_image_get_precision(gimp_item_get_image(drawable_id));
  if (eight_bits(precision)) return std::nullopt;
  // Babl's formats need it, and libgimp's buffers GEGL; it does nothing the
  // second time.
  gegl_init(nullptr, nullptr);
  const int channels = gimp_drawable_has_alpha(drawable_id) ? 4 : 3;
  // The drawable's format carries the space of the image's profile, so the
  // model sees the image's own R'G'B' values, not sRGB's.
  const Babl* space = babl_format_get_space(gimp_drawable_get_format(drawable_id));
  const PixelLayout layout = layout_for(precision, channels);
  return HighPrecision{layout, babl_format_with_space(format_name(layout), space),
                       babl_format_with_space(channels == 4 ? "R'G'B'A u8" : "R'G'B' u8", space)};
}
