// SPDX-License-Identifier: GPL-3.0-or-later
// How an input was compressed, read from its own bytes, so that its result
// is written the same way: a lossless WebP stays lossless, a TIFF keeps its
// compression and predictor.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/image_format.h"
#include "batch/formats/tiff_compression.h"

struct SourceCoding {
  bool webp_lossless = false;    // a WebP whose image is VP8L (lossless), not VP8
  int tiff_compression_tag = 1;  // the TIFF Compression tag's value
  bool tiff_horizontal_predictor = false;
  bool tiff_float_predictor = false;  // the floating-point predictor (3), for float samples
  TiffCompression tiff_compression() const { return tiff_compression_kind(tiff_compression_tag); }
};

// From a WebP's chunks or a TIFF's first directory; the defaults for other
// formats and for files that cannot be read.
SourceCoding source_coding_of(ImageFormat format, const ByteSource& file);
SourceCoding read_source_coding(ImageFormat format, const std::string& path);

// Each format's own part.
bool tiff_coding_read(const ByteSource& file, SourceCoding* coding);
bool webp_coding_read(const ByteSource& file, SourceCoding* coding);
