// SPDX-License-Identifier: GPL-3.0-or-later
// What a file holds of XMP, as each format's reader finds it, and the one
// place that picks the reader and the writer by format.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/image_format.h"

struct FileXmp {
  std::string packet;    // "" when the file has none
  std::string extended;  // a JPEG's extended XMP, reassembled; "" when none
  bool damaged = false;  // XMP is there but cannot be read whole: `why` says how
  std::string why;
};

// The XMP of a JPEG, PNG, TIFF, GIF or WebP; none for other formats.
FileXmp read_file_xmp(ImageFormat format, const ByteSource& file);

// True for the formats that have a place for XMP we can fill.
bool format_holds_xmp(ImageFormat format);

// `file` with `xmp` as its XMP in place of what it held; false with the
// reason when the format has no place for it or the file cannot take it.
// Only a JPEG takes an extended part.
bool file_with_xmp(ImageFormat format, const std::string& file, const FileXmp& xmp,
                   std::string* out, std::string* why);
