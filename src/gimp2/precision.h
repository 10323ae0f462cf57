// SPDX-License-Identifier: GPL-3.0-or-later
// Which way a run reaches the drawable's pixels, decided once per run from
// the image's precision.
//
// An 8-bit image, perceptual or linear, stays on GIMP 2.10's tile path and
// its bytes: the plug-in never switches its process to real bit depth, so
// the tiles and gimp_drawable_bpp keep handing it 8-bit perceptual data.
// Every other image is read and written through libgimp's GeglBuffer calls
// at its own precision and adjusted by the model's precise form. The first
// such call switches the whole process to real bit depth for good (tiles
// then carry 16-, 32- or 64-bit samples): from then on this run reads
// nothing through tiles, the finders' 8-bit copies included.
#pragma once

#include <libgimp/gimp.h>

#include <optional>

#include "color/adjustment.h"

struct HighPrecision {
  PixelLayout layout;  // what the adjustment works on
  // The layout as babl names it, in the drawable's colour space: non-linear
  // R'G'B'(A), converted by babl from and to a linear image's own samples.
  const Babl* format;
  // R'G'B'(A) u8 in the same space, as the tiles would give it: what the
  // preview draws and what the picker and Auto read.
  const Babl* display;
};

// Empty for an 8-bit image.
std::optional<HighPrecision> high_precision_of(gint32 drawable_id);
