// SPDX-License-Identifier: GPL-3.0-or-later
// XMP spliced into a finished JPEG or PNG without decoding it: what GIMP
// wrote keeps every byte of its image data, and gains our settings.
#pragma once

#include <string>

#include "batch/run/naming.h"
#include "core/settings.h"

// The XMP packet a JPEG carries in an APP1 XMP segment before its first
// scan, or "".
std::string xmp_in_jpeg(const std::string& jpeg);

// `jpeg` with `packet` in an APP1 XMP segment: in place of the one it had,
// else after its leading APP0 and APP1 (Exif) segments. "" when `jpeg` does
// not start as a JPEG does or the packet does not fit in one segment.
std::string jpeg_with_xmp(const std::string& jpeg, const std::string& packet);

// The XMP packet a PNG carries in a text chunk (iTXt, or the tEXt and zTXt
// libpng's users write) with keyword "XML:com.adobe.xmp", or "".
std::string xmp_in_png(const std::string& png);

// `png` with `packet` in an iTXt chunk right after IHDR, in place of the XMP
// chunks it had. "" when `png` does not start as a PNG does, or holds an
// XMP chunk we cannot read, which we would lose.
std::string png_with_xmp(const std::string& png, const std::string& packet);

// The file at `path`, a result GIMP wrote in `format`, with our settings
// added to its XMP (JPEG, PNG, GIF, TIFF). False, and the file as it was, when
// the format has no place we fill or the tag cannot be added.
bool tag_written_file(const std::string& path, ImageFormat format, const TemperatureVals& settings);
