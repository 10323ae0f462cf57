// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file a saver wrote is whole as far as its structure shows:
// every block or chunk inside the file and the format's end where it
// belongs. A write that failed part way (a full disk) leaves a file cut
// short or with a block that points past its end, which this finds without
// decoding the image.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/image_format.h"

// True for a JPEG, PNG, GIF, WebP or TIFF whose structure is whole; other
// formats are not looked at (true). False with what is wrong.
bool file_structure_whole(ImageFormat format, const ByteSource& file, std::string* why);
