// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/linear_light.h"

// Picks one colour space, that of the file's ICC profile where it holds one and sRGB otherwise,
// then builds a linear and a non-linear format in it and a fish for each direction. A failure
// returns before either output pointer is set.
bool linear_light_conversions(VipsImage* image, int channels, const Babl** to_nonlinear,
                              const Babl** to_linear, std::string* why) {
  const Babl* space = babl_space("sRGB");
  const void* icc = nullptr;
  size_t size = 0;
  if (vips_image_get_typeof(image, VIPS_META_ICC_NAME) &&
      vips_image_get_blob(image, VIPS_META_ICC_NAME, &icc, &size) == 0 && size > 0) {
    const char* error = nullptr;
    space = babl_space_from_icc(static_cast<const char*>(icc), int(size),
                                BABL_ICC_INTENT_RELATIVE_COLORIMETRIC, &error);
    if (!space) {
      *why = std::string("its ICC profile cannot be used to convert its linear values: ") +
             (error ? error : "babl gave no reason");
      return false;
    }
  }
  // In babl's names the primes mark the non-linear components; any count other than 4 is treated
  // as three.
  const Babl* linear = babl_format_with_space(channels == 4 ? "RGBA float" : "RGB float", space);
  const Babl* nonlinear =
      babl_format_with_space(channels == 4 ? "R'G'B'A float" : "R'G'B' float", space);
  *to_nonlinear = babl_fish(linear, nonlinear);
  *to_linear = babl_fish(nonlinear, linear);
  return true;
}
