// SPDX-License-Identifier: GPL-3.0-or-later
// A result is claimed only once it is whole. libtiff reports success for a
// TIFF whose strip could not be written (a full disk), so a TIFF is read
// back whole, every strip or tile decoded; every format's structure is
// checked (blocks inside the file, its end where it belongs), by either
// route.
#pragma once

#include <string>

#include "batch/formats/image_format.h"

// False with what is wrong with the file at `path`, written as `format`.
bool result_is_whole(const std::string& path, ImageFormat format, std::string* why);
