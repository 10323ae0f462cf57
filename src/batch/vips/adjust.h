// SPDX-License-Identifier: GPL-3.0-or-later
// The adjustment as a libvips operation over regions, and the RGB
// conversion before it. Both stream: neither holds more than a few strips
// of the image.
#pragma once

#include <babl/babl.h>
#include <vips/vips.h>

#include "color/engine/engine.h"
#include "color/precise.h"

// What the adjustment does to the rows of one image, by its samples: 8-bit
// ones through the exact engine (data shared by the run), 16-bit and float
// ones through the precise form; float ones, which libvips gives as linear
// light, converted to the non-linear R'G'B' of their space and back.
struct RowAdjustment {
  const PreparedSettings* exact = nullptr;  // 8-bit samples
  PreciseSettings precise;                  // otherwise
  PreciseFormat format;
  const Babl* to_nonlinear = nullptr;  // float samples: linear to R'G'B' of their space
  const Babl* to_linear = nullptr;     // and back
};

// The adjustment over regions, with what `adjustment` holds shared by every
// thread; `adjustment` (and what it points to) must outlive the pipeline.
// Takes 3 or 4 bands of unsigned chars, unsigned shorts or floats.
VipsImage* adjusted_image(VipsImage* in, const RowAdjustment* adjustment);

// Gray (1 band) and gray + alpha (2 bands) repeated into RGB (A), the way
// GIMP converts them; 3 and 4 bands unchanged. A new reference either way.
VipsImage* as_rgb(VipsImage* in);
