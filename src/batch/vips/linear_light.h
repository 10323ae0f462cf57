// SPDX-License-Identifier: GPL-3.0-or-later
// Float images come from libvips as linear light (a float TIFF loads as
// scRGB); the model works on the non-linear R'G'B' values of the image's own
// colour space, as GIMP and GEGL give them. babl converts there and back,
// in the space of the file's ICC profile, or sRGB where it has none: the
// same conversion GIMP makes for a float image.
#pragma once

#include <babl/babl.h>
#include <vips/vips.h>

#include <string>

// The conversions for `channels` (3 or 4) float samples in the space of
// `image`'s ICC profile; false with the reason when babl cannot use it.
bool linear_light_conversions(VipsImage* image, int channels, const Babl** to_nonlinear,
                              const Babl** to_linear, std::string* why);
