// SPDX-License-Identifier: GPL-3.0-or-later
// XMP in a finished TIFF without re-encoding it: the first image's
// directory rewritten at the end of the file with an XMLPacket tag (700),
// everything it pointed to left where it was.
#pragma once

#include <string>

// The XMP packet in the first image directory of a classic TIFF, or "".
std::string xmp_in_tiff(const std::string& tiff);

// `tiff` with `packet` as the first image's XMLPacket, in place of the one
// it had; "" when `tiff` is not a classic TIFF (BigTIFF included) whose
// first directory can be read, or the result would pass 4 GB.
std::string tiff_with_xmp(const std::string& tiff, const std::string& packet);
