// SPDX-License-Identifier: GPL-3.0-or-later
// XMP in a TIFF (classic or BigTIFF): the first image's XMLPacket tag (700).
// Written without re-encoding anything: the packet and a copy of the first
// directory, with the tag, go at the end of the file, and the header points
// to the copy; everything the directory pointed to stays where it was.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"

FileXmp tiff_xmp_read(const ByteSource& tiff);

// False with the reason when the first directory cannot be read or a
// classic TIFF would pass 4 GB.
bool tiff_xmp_write(const std::string& tiff, const std::string& packet, std::string* out,
                    std::string* why);
