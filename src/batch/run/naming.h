// SPDX-License-Identifier: GPL-3.0-or-later
// File formats, output names and printable names for the batch command.
#pragma once

#include <cstddef>
#include <string>

#include "batch/run/options.h"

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

// Where the result of `input` goes: next to it or in the output folder, with
// the suffix before the extension; the input itself for --in-place. A file
// found in a folder walk goes to `subfolder` ("a/b/") under the output folder.
std::string output_path(const std::string& input, const BatchOptions& options,
                        const std::string& subfolder = "");

// The name as a terminal can show it safely: control characters and bytes
// that are not UTF-8 become \xNN escapes.
std::string printable(const std::string& name);
