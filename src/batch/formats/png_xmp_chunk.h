// SPDX-License-Identifier: GPL-3.0-or-later
// What the PNG XMP reader and writer share: how an XMP chunk is known and
// how its packet is taken out of it.
#pragma once

#include <string>

constexpr char PNG_XMP_KEYWORD[] = "XML:com.adobe.xmp";  // and its NUL

// `data_start`: at least the keyword's length of the chunk's data.
bool is_png_xmp_chunk(const std::string& type, const std::string& data_start);

// The packet in an XMP chunk's data; false when it cannot be read.
bool png_xmp_chunk_packet(const std::string& type, const std::string& data, std::string* packet);
