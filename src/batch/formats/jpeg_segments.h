// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG's marker segments before its first scan, where its metadata is:
// the one segment walker every JPEG concern here uses, and the writer of a
// segment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/formats/byte_source.h"

constexpr unsigned JPEG_APP1 = 0xe1;
constexpr unsigned JPEG_SOS = 0xda;
constexpr size_t JPEG_SEGMENT_DATA_MAX = 65533;  // the length field counts itself

struct JpegSegment {
  uint64_t at = 0;  // where its 0xFF is
  unsigned marker = 0;
  size_t size = 0;  // marker, length and data
  uint64_t data_at() const { return at + 4; }
  size_t data_size() const { return size - 4; }
  uint64_t end() const { return at + size; }
};

// The segments after SOI up to the first scan; false when the file does not
// start as a JPEG does or a segment is cut short before the scan. *scan_at
// is where the scan's own segment starts.
bool jpeg_header_segments(const ByteSource& jpeg, std::vector<JpegSegment>* segments,
                          uint64_t* scan_at);

// A segment as stored; `data` at most JPEG_SEGMENT_DATA_MAX bytes.
std::string jpeg_segment_bytes(unsigned marker, const std::string& data);
