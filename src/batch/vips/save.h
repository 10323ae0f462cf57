// SPDX-License-Identifier: GPL-3.0-or-later
// The adjusted image written in the input's format, coded as the input
// was where the saver can be told so, with the result's XMP.
#pragma once

#include <vips/vips.h>

#include <string>

#include "batch/formats/file_xmp.h"
#include "batch/vips/probe.h"

struct SaveOptions {
  int jpeg_quality = 90;
};

// Writes `image` into `fd`, an empty file, with `xmp` as its XMP: through
// the saver for PNG, TIFF and WebP; spliced into the finished file for JPEG
// and GIF, whose savers drop large packets and extended XMP (JPEG) or write
// none (GIF). False with the reason; `decode_error` is where the decoder
// said what was damaged.
bool save_result(VipsImage* image, const Probe& probe, const SaveOptions& options,
                 const FileXmp& xmp, int fd, const std::string& decode_error, std::string* why);
