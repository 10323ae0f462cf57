// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/jpeg_segments.h"

#include "batch/formats/byte_order.h"

// Steps through a JPEG's header from just after SOI to the first SOS, jumping over each segment by
// its length field, and builds single segments in the same layout. When the walk fails midway,
// `segments` still holds those found before the failure.
bool jpeg_header_segments(const ByteSource& jpeg, std::vector<JpegSegment>* segments,
                          uint64_t* scan_at) {
  std::string bytes;
  if (!jpeg.read(0, 2, &bytes) || static_cast<unsigned char>(bytes[0]) != 0xff ||
      static_cast<unsigned char>(bytes[1]) != 0xd8)
    return false;
  segments->clear();
  for (uint64_t at = 2;;) {
    if (!jpeg.read(at, 2, &bytes) || static_cast<unsigned char>(bytes[0]) != 0xff) return false;
    // Any number of 0xFF may fill the space before a marker.
    if (static_cast<unsigned char>(bytes[1]) == 0xff) {
      ++at;
      continue;
    }
    JpegSegment segment;
    segment.at = at;
    segment.marker = static_cast<unsigned char>(bytes[1]);
    if (segment.marker == JPEG_SOS) {
      *scan_at = at;
      return true;
    }
    if (!jpeg.read(at + 2, 2, &bytes)) return false;
    const size_t length = size_t(number_at(bytes, 0, 2, ByteOrder::Big));
    // The length counts its own two bytes but not the marker: 16 means 18 bytes stored, 14 of them
    // data. Below 2, data_size() would wrap around.
    if (length < 2 || at + 2 + length > jpeg.size) return false;
    segment.size = 2 + length;
    segments->push_back(segment);
    at = segment.end();
  }
}

std::string jpeg_segment_bytes(unsigned marker, const std::string& data) {
  return std::string{char(0xff), char(marker)} + number_bytes(data.size() + 2, 2, ByteOrder::Big) +
         data;
}
