// The pieces of the libvips path: GIMP's JPEG decode, the adjustment as a
// vips operation over regions, and RGB conversion. All stream: no piece holds
// more than a few strips of the image.
#pragma once

#include <vips/vips.h>

#include <string>

#include "color/engine/engine.h"

// An image whose pixels come from libjpeg with the floating-point IDCT and
// fancy upsampling, the decode GIMP uses; its header and metadata are those
// of `header` (vips' own reading of the same file). Rows are decoded in order
// as the pipeline asks for them. Any warning about damaged data fails the
// pipeline; libjpeg's message then goes to *decode_error, which must outlive
// the image (vips' own error text is shared by all threads). Returns nullptr
// with *why set when the file cannot even start decoding.
VipsImage* jpeg_float_image(const std::string& path, VipsImage* header, std::string* why,
                            std::string* decode_error);

// The adjustment over regions, with settings shared by every thread. Takes
// 8-bit images of 3 or 4 bands; `prepared` must outlive the pipeline.
VipsImage* adjusted_image(VipsImage* in, const PreparedSettings* prepared);

// Gray (1 band) and gray + alpha (2 bands) repeated into RGB (A), the way
// GIMP converts them; 3 and 4 bands unchanged. A new reference either way.
VipsImage* as_rgb(VipsImage* in);
