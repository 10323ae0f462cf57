// SPDX-License-Identifier: GPL-3.0-or-later
// The image formats the batch command tells apart, by their first bytes,
// and the extension GIMP goes by for each.
#pragma once

#include <cstddef>
#include <string>

enum class ImageFormat { PNG, JPEG, GIF, TIFF, BMP, WEBP, XCF, UNKNOWN };

// Recognises the format from the first bytes of a file.
ImageFormat detect_format(const unsigned char* head, size_t size);

// True when the first bytes are those of a format GIMP opens that libvips
// may not (XCF, BMP, PSD, ICO, PCX, XPM, SGI, Sun raster, JPEG 2000, HEIF,
// PDF, FITS, DDS), or the name is that of TGA, which has no signature. A
// file that libvips does not recognise either is not an image for us, and
// GIMP is not started for it.
bool gimp_may_read(const unsigned char* head, size_t size, const std::string& path);

// The extension GIMP picks its loader and saver by, without the dot; for an
// unknown format the input's own extension (letters and digits only) or "".
std::string format_extension(ImageFormat format, const std::string& input_path);
