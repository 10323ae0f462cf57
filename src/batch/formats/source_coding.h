// SPDX-License-Identifier: GPL-3.0-or-later
// How an input was compressed, read from its own bytes, so that its result
// is written the same way: a lossless WebP stays lossless, a TIFF keeps its
// compression and predictor.
#pragma once

#include <cstddef>
#include <string>

#include "batch/run/naming.h"

enum class TiffCompression { None, Lzw, Deflate, PackBits, Jpeg, Zstd, Webp, Jp2k, Other };

// Which kind of compression a TIFF Compression tag's value names.
TiffCompression tiff_compression_kind(int tag);

struct SourceCoding {
  bool webp_lossless = false;    // a WebP whose image is VP8L (lossless), not VP8
  int tiff_compression_tag = 1;  // the TIFF Compression tag's value
  bool tiff_horizontal_predictor = false;
  TiffCompression tiff_compression() const { return tiff_compression_kind(tiff_compression_tag); }
};

// From the first bytes of a file (64 KiB is enough for the first TIFF
// directory of a file written by the usual tools; a directory further in
// is looked for in the file itself by read_source_coding).
SourceCoding source_coding_of(ImageFormat format, const unsigned char* bytes, size_t size);
SourceCoding read_source_coding(ImageFormat format, const std::string& path);

// The TIFF compression's name, as a user reads it on the file's line.
std::string tiff_compression_name(int tag);
