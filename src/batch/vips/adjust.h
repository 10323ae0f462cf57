// SPDX-License-Identifier: GPL-3.0-or-later
// The adjustment as a libvips operation over regions, and the RGB
// conversion before it. Both stream: neither holds more than a few strips
// of the image.
#pragma once

#include <vips/vips.h>

#include "color/engine/engine.h"

// The adjustment over regions, with settings shared by every thread. Takes
// 8-bit images of 3 or 4 bands; `prepared` must outlive the pipeline.
VipsImage* adjusted_image(VipsImage* in, const PreparedSettings* prepared);

// Gray (1 band) and gray + alpha (2 bands) repeated into RGB (A), the way
// GIMP converts them; 3 and 4 bands unchanged. A new reference either way.
VipsImage* as_rgb(VipsImage* in);
