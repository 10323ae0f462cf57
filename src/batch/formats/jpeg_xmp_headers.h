// SPDX-License-Identifier: GPL-3.0-or-later
// The headers of a JPEG's XMP segments, which its reader and writer share.
#pragma once

#include <cstddef>

constexpr char JPEG_XMP_HEADER[] = "http://ns.adobe.com/xap/1.0/";  // and its NUL
constexpr size_t JPEG_XMP_HEADER_SIZE = sizeof JPEG_XMP_HEADER;
constexpr char JPEG_XMP_EXTENSION_HEADER[] = "http://ns.adobe.com/xmp/extension/";  // and its NUL
constexpr size_t JPEG_XMP_EXTENSION_HEADER_SIZE = sizeof JPEG_XMP_EXTENSION_HEADER;
constexpr size_t JPEG_XMP_GUID_SIZE = 32;
// The header, the GUID, the full length and the portion's offset.
constexpr size_t JPEG_XMP_EXTENSION_PREFIX_SIZE =
    JPEG_XMP_EXTENSION_HEADER_SIZE + JPEG_XMP_GUID_SIZE + 8;
