// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/tiff_compression.h"

// Turns a Compression tag's number into a kind, and into text for a user. The name is looked up
// through the kind, so 8 and 32946 both read "deflate"; a number without a kind ends at the checks
// on the raw tag, where 3 gives "CCITT fax" and 9 gives "type 9".
TiffCompression tiff_compression_kind(int tag) {
  switch (tag) {
    case 1:
      return TiffCompression::None;
    case 5:
      return TiffCompression::Lzw;
    case 8:
    case 32946:
      return TiffCompression::Deflate;
    case 32773:
      return TiffCompression::PackBits;
    case 7:
      return TiffCompression::Jpeg;
    case 50000:
      return TiffCompression::Zstd;
    case 50001:
      return TiffCompression::Webp;
    case 34712:
      return TiffCompression::Jp2k;
    default:
      return TiffCompression::Other;
  }
}

std::string tiff_compression_name(int tag) {
  switch (tiff_compression_kind(tag)) {
    case TiffCompression::None:
      return "no";
    case TiffCompression::Lzw:
      return "LZW";
    case TiffCompression::Deflate:
      return "deflate";
    case TiffCompression::PackBits:
      return "PackBits";
    case TiffCompression::Jpeg:
      return "JPEG";
    case TiffCompression::Zstd:
      return "Zstandard";
    case TiffCompression::Webp:
      return "WebP";
    case TiffCompression::Jp2k:
      return "JPEG 2000";
    // With no default case, a compiler that checks enum switches can point out a newly added kind.
    case TiffCompression::Other:
      break;
  }
  if (tag == 2 || tag == 3 || tag == 4) return "CCITT fax";
  if (tag == 6) return "old-style JPEG";
  return "type " + std::to_string(tag);
}
