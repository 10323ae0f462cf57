// SPDX-License-Identifier: GPL-3.0-or-later
// GIMP's JPEG decode as a libvips image: libjpeg with the floating-point
// IDCT and fancy upsampling, rows decoded in order as the pipeline asks.
#pragma once

#include <vips/vips.h>

#include <string>

// An image whose pixels come from libjpeg with the floating-point IDCT and
// fancy upsampling, the decode GIMP uses; its header and metadata are those
// of `header` (vips' own reading of the same file). Rows are decoded in order
// as the pipeline asks for them. Any warning about damaged data fails the
// pipeline; libjpeg's message then goes to *decode_error, which must outlive
// the image (vips' own error text is shared by all threads). Returns nullptr
// with *why set when the file cannot even start decoding.
VipsImage* jpeg_float_image(const std::string& path, VipsImage* header, std::string* why,
                            std::string* decode_error);
