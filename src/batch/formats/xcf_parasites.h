// SPDX-License-Identifier: GPL-3.0-or-later
// An XCF's image parasites, read from its image properties without GIMP.
// Only the properties' headers and the parasites' names are read on the
// way: a file with large parasites (an ICC profile, a long comment, GIMP's
// metadata) costs no more than a small one.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"

// The data of the image parasite `name`; false when the file is not an XCF,
// has no such parasite, or the parasite's data is larger than `limit`.
bool xcf_image_parasite(const ByteSource& xcf, const std::string& name, size_t limit,
                        std::string* data);
