// SPDX-License-Identifier: GPL-3.0-or-later
// XMP in a WebP: the "XMP " chunk of an extended file, announced by the
// VP8X header's flag. A simple file (a lone "VP8 " or "VP8L" image) is
// made extended to take it, its image untouched.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"

FileXmp webp_xmp_read(const ByteSource& webp);

// `webp` with `packet` as its one "XMP " chunk, at the end as the format
// orders it; false with the reason when its chunks or its image's header
// cannot be read.
bool webp_xmp_write(const std::string& webp, const std::string& packet, std::string* out,
                    std::string* why);
