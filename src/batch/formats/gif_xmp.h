// SPDX-License-Identifier: GPL-3.0-or-later
// XMP in a GIF: the application extension "XMP DataXMP", where Adobe's
// tools put it, which libvips neither reads nor writes. Its data is the raw
// packet followed by a magic trailer, not sub-blocks.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"

FileXmp gif_xmp_read(const ByteSource& gif);

// `gif` with `packet` in one XMP extension before its first block, and no
// other; false with the reason when it is not a whole GIF.
bool gif_xmp_write(const std::string& gif, const std::string& packet, std::string* out,
                   std::string* why);

// True when a graphic control extension gives a frame a transparent colour.
bool gif_has_transparency(const ByteSource& gif);
