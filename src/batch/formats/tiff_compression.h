// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF Compression tag's values: which kind each names, and the name a
// user reads on a file's line.
#pragma once

#include <string>

enum class TiffCompression { None, Lzw, Deflate, PackBits, Jpeg, Zstd, Webp, Jp2k, Other };

TiffCompression tiff_compression_kind(int tag);
std::string tiff_compression_name(int tag);
