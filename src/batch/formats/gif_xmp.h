// SPDX-License-Identifier: GPL-3.0-or-later
// XMP in a GIF: the application extension "XMP DataXMP", where Adobe's
// tools put it, which libvips neither reads nor writes.
#pragma once

#include <string>

// `gif` with `packet` in an XMP extension placed before the first frame;
// "" when `gif` does not start as a GIF does.
std::string gif_with_xmp(const std::string& gif, const std::string& packet);

// The XMP packet a GIF carries, or "".
std::string xmp_in_gif(const std::string& gif);
