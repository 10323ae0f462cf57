// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/file_xmp.h"

#include "batch/formats/gif_xmp.h"
#include "batch/formats/jpeg_xmp.h"
#include "batch/formats/png_xmp.h"
#include "batch/formats/tiff_xmp.h"
#include "batch/formats/webp_xmp.h"

// A format without a case gives an empty result that is not marked damaged, the same as a file
// with no XMP.
FileXmp read_file_xmp(ImageFormat format, const ByteSource& file) {
  switch (format) {
    case ImageFormat::JPEG:
      return jpeg_xmp_read(file);
    case ImageFormat::PNG:
      return png_xmp_read(file);
    case ImageFormat::TIFF:
      return tiff_xmp_read(file);
    case ImageFormat::GIF:
      return gif_xmp_read(file);
    case ImageFormat::WEBP:
      return webp_xmp_read(file);
    default:
      return {};
  }
}

// This list has to agree with the cases in read_file_xmp and file_with_xmp; a new format goes into
// all three.
bool format_holds_xmp(ImageFormat format) {
  return format == ImageFormat::JPEG || format == ImageFormat::PNG || format == ImageFormat::TIFF ||
         format == ImageFormat::GIF || format == ImageFormat::WEBP;
}

bool file_with_xmp(ImageFormat format, const std::string& file, const FileXmp& xmp,
                   std::string* out, std::string* why) {
  // Tested before the switch because the other writers are handed only the packet, and the
  // extended part would be lost without a word.
  if (format != ImageFormat::JPEG && !xmp.extended.empty()) {
    *why = "only a JPEG holds extended XMP";
    return false;
  }
  switch (format) {
    case ImageFormat::JPEG:
      // The JPEG writer gets the whole FileXmp, since it alone can place both parts.
      return jpeg_xmp_write(file, xmp, out, why);
    case ImageFormat::PNG:
      return png_xmp_write(file, xmp.packet, out, why);
    case ImageFormat::TIFF:
      return tiff_xmp_write(file, xmp.packet, out, why);
    case ImageFormat::GIF:
      return gif_xmp_write(file, xmp.packet, out, why);
    case ImageFormat::WEBP:
      return webp_xmp_write(file, xmp.packet, out, why);
    default:
      *why = "the format has no place for XMP";
      return false;
  }
}
