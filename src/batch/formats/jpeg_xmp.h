// SPDX-License-Identifier: GPL-3.0-or-later
// XMP in a JPEG, as Adobe's rules for XMP in files place it: the packet in
// an APP1 segment headed "http://ns.adobe.com/xap/1.0/", and, where it is
// too large for one segment, an extended part in APP1 segments headed
// "http://ns.adobe.com/xmp/extension/", each with the extended part's GUID
// (the MD5 of it, in 32 hexadecimal digits, which the packet names in
// xmpNote:HasExtendedXMP), its full length and the portion's offset.
#pragma once

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"

// The largest packet one APP1 segment holds.
size_t jpeg_xmp_packet_capacity();

// The packet, and the extended part whose GUID the packet names,
// reassembled in order. An extended part that is incomplete, or whose
// portions disagree, is damaged.
FileXmp jpeg_xmp_read(const ByteSource& jpeg);

// `jpeg` with `xmp` in place of every XMP segment it had: the packet after
// its leading APP0 and APP1 (Exif) segments, then the extended part (whose
// GUID the packet must name, see extended_xmp_guid) cut into portions.
// False with the reason when it is not a JPEG or the packet does not fit.
bool jpeg_xmp_write(const std::string& jpeg, const FileXmp& xmp, std::string* out,
                    std::string* why);

// The GUID of an extended part: its MD5, 32 uppercase hexadecimal digits.
std::string extended_xmp_guid(const std::string& extended);
