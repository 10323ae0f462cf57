// SPDX-License-Identifier: GPL-3.0-or-later
// XMP in a PNG: a text chunk with the keyword "XML:com.adobe.xmp", iTXt as
// Adobe's rules for XMP in files have it, or the tEXt and zTXt some writers
// use, before the image data or after it.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"

// The first XMP chunk's packet.
FileXmp png_xmp_read(const ByteSource& png);

// `png` with `packet` in one iTXt chunk right after IHDR, and no other XMP
// chunk; false with the reason when it is not a PNG that starts with IHDR,
// or holds an XMP chunk that cannot be read (whose packet would be lost).
bool png_xmp_write(const std::string& png, const std::string& packet, std::string* out,
                   std::string* why);
